// Mended faults of the wave window: each test is named after what it guards.
#include "WindowsTestSupport.h"

#include "platform/user/MessageBox.h"

TEST_F(WindowsTest, ColumnCacheCoversAWindowWiderThanTheScreen)
{
  std::string path = Path("wide.wav");
  WriteWav(path, 1, 16, 44100, 5000, [](int f, int) { return f - 2500; });
  CWaveWnd* pWnd = Open(path, 1600, 300);  // the screen is 1024 pixels wide
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(1);
  pWnd->ScrollToSample(0, 0);
  EXPECT_GE(pWnd->GetCacheColumns(), 1600);
  pWnd->SetCursor(1500, CursorMove::redraw | CursorMove::snap);
  int left, right;
  pWnd->GetSamplesAtCursor(left, right);
  EXPECT_EQ(left, 1500 - 2500);
  // After growing further the cache grows with the window.
  CRect window;
  pWnd->GetWindowRect(&window);
  pWnd->MoveWindow(0, 0, window.Width() + 400, window.Height());
  OrvaRunUntilIdle();
  EXPECT_GE(pWnd->GetCacheColumns(), 2000);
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
    COrvaMessageBoxScript boxes;
    CWaveWnd* pWnd = Open(path, 600, 300);
    EXPECT_EQ(pWnd != nullptr, c.shown) << c.channels << " x " << c.bits;
    if (!pWnd) {
      // The window says why, naming the format; one message.
      ASSERT_EQ(boxes.Boxes().size(), 1u);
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
  EXPECT_LT(pWnd->GetVisibleWidth(), 0);
  pWnd->SetResolution(7);
  OrvaPressKey(VK_RIGHT);
  OrvaPressKey(VK_TAB);
  pWnd->OnFitToSize();
  pWnd->Invalidate();
  OrvaRunUntilIdle();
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
  EXPECT_EQ(left, 300);
}

TEST_F(WindowsTest, UserFileNamedWaveIsOpenedAndClosedLikeAnyOther)
{
  for (const char* name : {"wave.wav", "WAVE1.WAV", "waves of the sea.wav"}) {
    std::string path = Path(name);
    WriteWav(path, 1, 16, 8000, 2000, [](int f, int) { return f; });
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

TEST_F(WindowsTest, FileWithoutCountedSoundSaysWhyItShowsNothing)
{
  auto Header = [](uint32_t nDataSize) {
    std::vector<uint8_t> h = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                              't',  ' ',  16,  0,   0, 0, 1,  0, 1,   0,   0x44, 0xAC, 0,   0,
                              0x88, 0x58, 1,   0,   2, 0, 16, 0, 'd', 'a', 't',  'a'};
    for (int i = 0; i < 4; ++i) h.push_back(uint8_t(nDataSize >> (8 * i)));
    return h;
  };
  std::vector<uint8_t> headerOnly = Header(400000);
  std::vector<uint8_t> uncounted = Header(0);
  uncounted.resize(uncounted.size() + 4000, 0x11);
  std::vector<uint8_t> chunkAfter = Header(0);
  for (uint8_t b : std::initializer_list<uint8_t>{'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'})
    chunkAfter.push_back(b);
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
    {"header.wav", headerOnly,
     "holds no sound data: its header promises 400000 bytes that are not there (the file is truncated)."},
    {"killed.wav", uncounted,
     "counts no sound data, yet 4000 bytes follow it: the run that wrote it did not finish."},
    {"empty.wav", chunkAfter, ""},
  };
  for (auto& c : cases) {
    std::string path = Path(c.name);
    {
      std::ofstream out(path, std::ios::binary);
      out.write((const char*)c.bytes.data(), std::streamsize(c.bytes.size()));
    }
    COrvaMessageBoxScript boxes;
    CWaveWnd* pWnd = Open(path);
    ASSERT_NE(pWnd, nullptr) << c.name;
    EXPECT_EQ(pWnd->GetLength(), 0) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
    } else {
      ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
      EXPECT_NE(boxes.LastText().find(path), std::string::npos) << c.name;
      EXPECT_NE(boxes.LastText().find(c.message), std::string::npos) << boxes.LastText();
    }
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
    pWnd->DestroyWindow();
    OrvaRunUntilIdle();
  }
}
