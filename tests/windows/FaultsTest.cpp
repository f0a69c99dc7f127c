// Mended faults of the wave window: each test is named after what it guards.
#include "WindowsTestSupport.h"

#include "platform/user/MessageBox.h"

TEST_F(WindowsTest, ColumnCacheCoversAWindowWiderThanTheScreen)
{
  std::string path = Path("wide.wav");
  // Each frame holds its own index less 2500, so a value read at the cursor tells exactly which
  // frame it came from.
  WriteWav(path, 1, 16, 44100, 5000, [](int f, int) { return f - 2500; });
  CWaveWnd* pWnd = Open(path, 1600, 300);  // the screen is 1024 pixels wide
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(1);
  pWnd->ScrollToSample(0, 0);
  EXPECT_GE(pWnd->GetCacheColumns(), 1600);
  // Beyond the 1024 pixels of the screen, where a cache sized to the screen would have no column.
  pWnd->SetCursor(1500, CursorMove::redraw | CursorMove::snap);
  int left, right;
  pWnd->GetSamplesAtCursor(left, right);
  // Frame 1500 holds -1000.
  EXPECT_EQ(left, 1500 - 2500);
  // After growing further the cache grows with the window.
  CRect window;
  pWnd->GetWindowRect(&window);
  pWnd->MoveWindow(0, 0, window.Width() + 400, window.Height());
  OrvaRunUntilIdle();
  EXPECT_GE(pWnd->GetCacheColumns(), 2000);
  // Column 1900 lies beyond the earlier 1600, so its value can only be right if the added columns
  // were filled as well.
  pWnd->SetCursor(1900, CursorMove::redraw | CursorMove::snap);
  pWnd->GetSamplesAtCursor(left, right);
  EXPECT_EQ(left, 1900 - 2500);
}

TEST_F(WindowsTest, OnlyFormatsTheWindowCanDrawAreShown)
{
  struct {
    int channels, bits;
    bool shown;
  } cases[] = {{1, 8, true},   {2, 8, true},   {1, 16, true}, {2, 16, true},
               {4, 16, false}, {1, 24, false}, {3, 8, false}};
  for (auto c : cases) {
    std::string path =
      Path(("f" + std::to_string(c.channels) + "x" + std::to_string(c.bits) + ".wav").c_str());
    WriteWav(path, c.channels, c.bits, 8000, 3000,
             [&](int f, int ch) { return c.bits == 8 ? 40 + ch * 100 + (f & 1) : (ch + 1) * 1000; });
    // Set up before Open, so that a message box raised while opening is recorded here.
    COrvaMessageBoxScript boxes;
    CWaveWnd* pWnd = Open(path, 600, 300);
    EXPECT_EQ(pWnd != nullptr, c.shown) << c.channels << " x " << c.bits;
    if (!pWnd) {
      // The window says why, naming the format; one message.
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      // The two wordings differ in punctuation: one channel gives "24-bit PCM mono", while more
      // than two give "16-bit PCM, 4 channels" with a comma.
      std::string format = std::to_string(c.bits) + "-bit PCM " +
                           (c.channels == 1 ? std::string("mono") : std::to_string(c.channels) + " channels");
      if (c.channels > 2)
        format = std::to_string(c.bits) + "-bit PCM, " + std::to_string(c.channels) + " channels";
      EXPECT_EQ(boxes.LastText(), "The file " + path + " cannot be shown: it is " + format +
                                    ", 8000 Hz; only mono and stereo files of 8 or 16 bits are supported.");
      continue;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    // The value at the cursor comes from this frame's own channel entries (an 8-bit stereo frame is
    // two bytes, not four).
    pWnd->SetResolution(1);
    pWnd->SetCursor(200, CursorMove::all);
    int left, right;
    pWnd->GetSamplesAtCursor(left, right);
    EXPECT_EQ(left, c.bits == 8 ? 40 : 1000);
    if (c.channels == 2) {
      EXPECT_EQ(right, c.bits == 8 ? 140 : 2000);
    }
    // Each shown window is closed before the next case opens its own.
    pWnd->DestroyWindow();
    OrvaRunUntilIdle();
  }
}

TEST_F(WindowsTest, ChartNarrowerThanItsMarginDrawsNothing)
{
  std::string path = Path("narrow.wav");
  WriteWav(path, 2, 16, 44100, 10000, [](int f, int) { return f; });
  CWaveWnd* pWnd = Open(path, 50, 200);
  ASSERT_NE(pWnd, nullptr);
  // Confirms the setup: the margin takes more than the window's width, so the calls that follow
  // have to work with a negative visible width.
  EXPECT_LT(pWnd->GetVisibleWidth(), 0);
  pWnd->SetResolution(7);
  OrvaPressKey(VK_RIGHT);
  OrvaPressKey(VK_TAB);
  pWnd->OnFitToSize();
  pWnd->Invalidate();
  OrvaRunUntilIdle();
  // The resolution ends at 1, not at the 7 asked for above, and the view still starts at frame 0.
  EXPECT_EQ(pWnd->GetResolution(), 1);
  EXPECT_EQ(pWnd->GetFirstVisible(), 0);
  // Widening it again shows the file.
  CRect window;
  pWnd->GetWindowRect(&window);
  pWnd->MoveWindow(0, 0, window.Width() + 500, window.Height());
  pWnd->SetCursor(300, CursorMove::all);
  OrvaRunUntilIdle();
  int left, right;
  pWnd->GetSamplesAtCursor(left, right);
  // Each frame holds its own index, so 300 shows that the cursor reads the right frame once the
  // window is wide enough.
  EXPECT_EQ(left, 300);
}

TEST_F(WindowsTest, UserFileNamedWaveIsOpenedAndClosedLikeAnyOther)
{
  for (const char* name : {"wave.wav", "WAVE1.WAV", "waves of the sea.wav"}) {
    std::string path = Path(name);
    WriteWav(path, 1, 16, 8000, 2000, [](int f, int) { return f; });
    // Taken before the file is opened, to show that opening and closing neither removes nor
    // rewrites it.
    std::vector<uint8_t> before = ReadBytes(path);
    CWaveWnd* pWnd = Open(path);
    ASSERT_NE(pWnd, nullptr) << name;
    EXPECT_TRUE(pWnd->IsNamed());
    EXPECT_EQ(pWnd->GetLength(), 2000) << name;
    pWnd->DestroyWindow();
    OrvaRunUntilIdle();
    ASSERT_TRUE(std::filesystem::exists(path)) << name;
    EXPECT_EQ(ReadBytes(path), before) << name;
  }
}

TEST_F(WindowsTest, FileWhoseHeaderMiscountsItsSoundSaysSoAndShowsWhatIsThere)
{
  // 16-bit at 44100 Hz, mono unless told.
  auto Header = [](uint32_t nDataSize, uint8_t nChannels = 1) {
    const uint32_t nBytesPerSecond = 88200u * nChannels;
    // The four zeros after RIFF are the overall size, which stays 0 in all of these files. 0x44,
    // 0xAC is 44100 with the low byte first.
    std::vector<uint8_t> h = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W',       'A', 'V',  'E',  'f', 'm',
                              't', ' ', 16,  0,   0, 0, 1, 0, nChannels, 0,   0x44, 0xAC, 0,   0};
    // Low byte first, as WAV files store numbers: 88200 is 0x15888 and becomes 88 58 01 00.
    for (int i = 0; i < 4; ++i) h.push_back(uint8_t(nBytesPerSecond >> (8 * i)));
    for (uint8_t b : {uint8_t(2 * nChannels), uint8_t(0), uint8_t(16), uint8_t(0), uint8_t('d'), uint8_t('a'),
                      uint8_t('t'), uint8_t('a')})
      h.push_back(b);
    // The data size is written at offsets 40 to 43, which makes the header 44 bytes long; the
    // comparisons at the end of the test rely on both figures.
    for (int i = 0; i < 4; ++i) h.push_back(uint8_t(nDataSize >> (8 * i)));
    return h;
  };
  auto WithData = [](std::vector<uint8_t> h, size_t nBytes) {
    h.resize(h.size() + nBytes, 0x11);
    return h;
  };
  // No sound, but a proper LIST chunk behind the empty data. The 12 bytes that follow are not
  // uncounted sound, so this case expects no message.
  std::vector<uint8_t> chunkAfter = Header(0);
  for (uint8_t b : std::initializer_list<uint8_t>{'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'})
    chunkAfter.push_back(b);
  // A frame is 2 bytes per channel. In short.wav 4001 bytes hold 2000 whole frames, and the odd
  // byte is left out: 4000 less the 1000 counted gives the 3000 in the message. In three.wav a
  // stereo frame needs 4 bytes, so 3 bytes make no frame.
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
    int nFrames;
    std::string message;
    bool bMended = false;  // said once: the header then counts the frames opened
  } cases[] = {
    {"header.wav", Header(400000), 0,
     "holds no sound data: its header promises 400000 bytes that are not there (the file is truncated)."},
    // A run killed before it wrote its header: all its frames are opened.
    {"killed.wav", WithData(Header(0), 4000), 2000,
     "counts 0 bytes of sound data, yet 4000 more follow them to the end of the file: the run that wrote it "
     "did "
     "not finish. All of them are opened.",
     true},
    {"short.wav", WithData(Header(1000), 4001), 2000, "counts 1000 bytes of sound data, yet 3000 more follow",
     true},
    {"placeholder.wav", WithData(Header(0xFFFFFFF0u), 4000), 2000,
     "holds only 4000 of the 4294967280 bytes of sound data that its header promises (the file is "
     "truncated). "
     "What is there is opened."},
    {"three.wav", WithData(Header(3, 2), 3), 0,
     "holds no whole frame of sound: its 3 bytes of sound data are less than the 4 bytes of one frame"},
    {"empty.wav", chunkAfter, 0, ""},
  };
  for (auto& c : cases) {
    std::string path = Path(c.name);
    {
      // The inner block closes the stream, so all bytes are in the file before Open reads it.
      std::ofstream out(path, std::ios::binary);
      out.write((const char*)c.bytes.data(), std::streamsize(c.bytes.size()));
    }
    COrvaMessageBoxScript boxes;
    CWaveWnd* pWnd = Open(path);
    ASSERT_NE(pWnd, nullptr) << c.name;
    EXPECT_EQ(pWnd->GetLength(), c.nFrames) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
    } else {
      ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
      EXPECT_NE(boxes.LastText().find(path), std::string::npos) << c.name;
      // Only a part of the text is compared, and the path separately, so the wording around them
      // may change.
      EXPECT_NE(boxes.LastText().find(c.message), std::string::npos) << boxes.LastText();
    }
    pWnd->DestroyWindow();
    OrvaRunUntilIdle();
    if (!c.bMended) {
      // Where the header is not corrected, the file has to stay the same byte for byte.
      EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
      continue;
    }
    // The sound is as it was; the header counts it, so the next opening says nothing.
    const std::vector<uint8_t> after = ReadBytes(path);
    // The size must not change either, so the odd last byte of short.wav stays in the file
    // although no frame uses it.
    ASSERT_EQ(after.size(), c.bytes.size()) << c.name;
    EXPECT_TRUE(std::equal(after.begin() + 44, after.end(), c.bytes.begin() + 44)) << c.name;
    // Puts the data size back together from its four bytes; 2000 mono frames of 2 bytes give 4000.
    EXPECT_EQ(after[40] | after[41] << 8 | after[42] << 16 | after[43] << 24, 2 * c.nFrames) << c.name;
    // A second recorder, so that the message from the first opening is not counted against this
    // one.
    COrvaMessageBoxScript again;
    pWnd = Open(path);
    ASSERT_NE(pWnd, nullptr) << c.name;
    EXPECT_EQ(pWnd->GetLength(), c.nFrames) << c.name;
    EXPECT_TRUE(again.Boxes().empty()) << again.LastText();
    pWnd->DestroyWindow();
    OrvaRunUntilIdle();
  }
}
