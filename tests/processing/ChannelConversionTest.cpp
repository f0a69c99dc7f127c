// Convert to Stereo and Convert to Mono: the sample loops on 8- and 16-bit files, the detection
// marks carried across them, and the two commands through their dialogs with their history records.
#include "tests/processing/ProcessingTestSupport.h"

#include "core/DetFile.h"
#include "core/WaveFile.h"
#include "dialogs/conversions/ChannelConversion.h"
#include "dialogs/conversions/ConversionHistory.h"
#include "tests/support/WavFixture.h"
#include "fileui/FileCopies.h"

#include <cstring>
#include <memory>

namespace {

// Progress call-back that lets a conversion run to its end; the cancelling one further down
// returns 1.
int NoCancel(double)
{
  return 0;
}

// The samples of a file through the 16-bit view, and its header.
std::vector<int> Samples16(const std::string& path, CWaveHeader* pHeader = nullptr)
{
  CWaveFile file;
  // A file that does not open gives an empty vector and leaves the caller's header as it was.
  if (!file.Open(path.c_str(), DISKFILE_MODE_READ)) return {};
  if (pHeader) *pHeader = file.Header();
  const int nLength = file.GetLength(), nChannels = file.Header().m_nChannels;
  // The length is in frames, so a stereo file needs two values for each.
  std::vector<SHORT> s(size_t(nLength) * nChannels);
  file.Seek(0, FILE_BEGIN);
  if (nLength) file.Read(s.data(), nLength);
  file.Close();
  return std::vector<int>(s.begin(), s.end());
}

// A 16-bit value as an 8-bit file keeps it.
int Narrowed(int v)
{
  // Integer division truncates toward zero, so 5000 becomes 19 * 256 = 4864 and -300 becomes -256,
  // not -512.
  return v / 256 * 256;
}

// One row for either conversion. toMono selects which, and with it which of the settings count;
// the others are left at 0 or false.
struct Case {
  const char* name;
  bool toMono;
  // 0 copies, 1 negates the left copy, 2 negates the right.
  int inversion;  // stereo
  // The share of the right channel in percent; the left gets the remainder.
  int balance;    // mono
  bool invertLeft, invertRight;
  std::vector<int> in;   // interleaved frames of the source
  std::vector<int> out;  // of the result, as 16 bits
};

}  // namespace

TEST_F(ProcessingTest, ConversionLoopsOnEightAndSixteenBits)
{
  // The expected values follow from the weights: balance 25 gives 0.75 * 4000 + 0.25 * 8000 =
  // 5000, and balance 50 turns 3 and 0 into 1.5, cut to 1, and -3 and 0 into -1.
  const Case cases[] = {
    {"copies without inversion", false, 0, 0, false, false, {5, -7}, {5, 5, -7, -7}},
    {"inverted left, -32768 gives 32767",
     false,
     1,
     0,
     false,
     false,
     {-32768, 1000},
     {32767, -32768, -1000, 1000}},
    {"inverted right", false, 2, 0, false, false, {-32768, 1000}, {-32768, 32767, 1000, -1000}},
    {"balance 50 truncates toward zero", true, 0, 50, false, false, {3, 0, -3, 0}, {1, -1}},
    {"balance 0 is the left channel", true, 0, 0, false, false, {1200, -900}, {1200}},
    {"balance 100 is the right channel", true, 0, 100, false, false, {1200, -900}, {-900}},
    {"full scale stays", true, 0, 50, false, false, {32767, 32767}, {32767}},
    {"both inverted clamps at 32767", true, 0, 50, true, true, {-32768, -32768}, {32767}},
    {"one of two equal channels inverted", true, 0, 50, false, true, {12000, 12000}, {0}},
    {"balance 25 weighs the left", true, 0, 25, false, false, {4000, 8000}, {5000}},
  };
  for (int bits : {16, 8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bits == 8 ? " (8-bit)" : " (16-bit)"));
      const int nChannels = c.toMono ? 2 : 1;
      // An 8-bit source holds the sample's top byte; the table's values are scaled to fit it.
      const int scale = bits == 8 ? 256 : 1;
      std::vector<int> in;
      // Clamped to a signed byte first, then scaled: 1000 becomes 127 * 256 = 32512, while -32768
      // becomes -128 * 256 and so still reaches the lower limit.
      for (int v : c.in) in.push_back(bits == 8 ? std::clamp(v, -128, 127) * scale : v);
      std::vector<int> expected;
      if (bits == 16) {
        expected = c.out;
      } else {
        // The same rule on the scaled samples, then narrowed as an 8-bit file stores it.
        for (size_t i = 0; i < (c.toMono ? in.size() / 2 : in.size()); ++i) {
          if (c.toMono) {
            // The inversion is carried in the sign of the weight. With balance 30 and the left
            // inverted the weights are -0.7 and 0.3.
            double wl = (100 - c.balance) / 100.0 * (c.invertLeft ? -1 : 1);
            double wr = c.balance / 100.0 * (c.invertRight ? -1 : 1);
            // The sum is clamped before it is cut to an integer. Two inverted samples of -32768
            // add up to 32768, are held at 32767 and narrow to 32512.
            expected.push_back(
              Narrowed(int(std::clamp(in[2 * i] * wl + in[2 * i + 1] * wr, -32768.0, 32767.0))));
          } else {
            // 32768 has no place in 16 bits, so the negative of -32768 is 32767.
            const int s = in[i], neg = s == -32768 ? 32767 : -s;
            expected.push_back(Narrowed(c.inversion == 1 ? neg : s));
            expected.push_back(Narrowed(c.inversion == 2 ? neg : s));
          }
        }
      }
      const std::string source = Path("source.wav"), result = Path("result.wav");
      const int nFrames = int(in.size()) / nChannels;
      WriteWav(source, nChannels, bits, 22050, nFrames, [&](int f, int ch) {
        // An 8-bit WAV file stores unsigned bytes around 128: -32768 is written as 0 and 32512 as
        // 255. The inputs are multiples of 256, so the division loses nothing.
        return bits == 8 ? in[size_t(f * nChannels + ch)] / 256 + 128 : in[size_t(f * nChannels + ch)];
      });
      CWaveFile src, dst;
      ASSERT_TRUE(src.Open(source.c_str(), DISKFILE_MODE_READ));
      ASSERT_TRUE(dst.Open(result.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
      // A first and last of -1 convert the whole file.
      const int r =
        c.toMono ? ConvertToMono(src, dst, c.balance, c.invertLeft, c.invertRight, -1, -1, NoCancel, nullptr)
                 : ConvertToStereo(src, dst, c.inversion, -1, -1, NoCancel, nullptr);
      EXPECT_EQ(r, 0);
      // Closed here because Samples16 opens the result again by its path.
      src.Close();
      dst.Close();
      CWaveHeader h;
      EXPECT_EQ(Samples16(result, &h), expected);
      EXPECT_EQ(h.m_nChannels, c.toMono ? 1 : 2);
      EXPECT_EQ(h.m_wBitsPerSample, bits);
      EXPECT_EQ(h.m_nSamplesPerSec, 22050u);
      EXPECT_EQ(h.m_nBlockAlign, (c.toMono ? 1 : 2) * bits / 8);
      // Bytes per second are the rate times the size of a frame: 88200 for 16-bit stereo at 22050
      // Hz.
      EXPECT_EQ(h.m_nAvgBytesPerSec, 22050u * h.m_nBlockAlign);
      // The expected list counts samples of all channels, so four of them at 16 bits are 8 bytes.
      EXPECT_EQ(h.m_dwDataSize, expected.size() * bits / 8);
    }
  }
}

TEST_F(ProcessingTest, ConversionRangesAndCopies)
{
  const std::string mono = Path("mono.wav"), stereo = Path("stereo.wav"), result = Path("result.wav");
  // A sawtooth from -1500 to 1499 that repeats every 3000 frames, so a block that is shifted, lost
  // or written twice shows in the values.
  WriteWav(mono, 1, 16, 22050, 40000, [](int f, int) { return f % 3000 - 1500; });
  WriteWav(stereo, 2, 16, 22050, 100, [](int f, int c) { return c ? -f : f; });
  struct Range {
    int first, last;
    std::vector<int> frames;  // of the mono source in the result
  };
  // Opens the source, creates the result anew, runs the given conversion and hands back its return
  // value. The checks are EXPECT because ASSERT needs a function that returns nothing.
  auto run = [&](const std::string& source, auto convert) {
    CWaveFile src, dst;
    EXPECT_TRUE(src.Open(source.c_str(), DISKFILE_MODE_READ));
    EXPECT_TRUE(dst.Open(result.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    const int r = convert(src, dst);
    src.Close();
    dst.Close();
    return r;
  };
  // Past the end and negative lasts mean the last frame; the whole file crosses several blocks.
  for (int last : {-1, 40000, 90000}) {
    EXPECT_EQ(
      run(mono, [&](CWaveFile& s,
                    CWaveFile& d) { return ConvertToStereo(s, d, 0, 39990, last, NoCancel, nullptr); }),
      0);
    std::vector<int> expected;
    // Ten frames, 39990 to 39999, each expected twice for left and right. The first value is 39990
    // % 3000 - 1500 = -510.
    for (int f = 39990; f < 40000; ++f) expected.insert(expected.end(), 2, f % 3000 - 1500);
    EXPECT_EQ(Samples16(result), expected) << last;
  }
  EXPECT_EQ(
    run(mono, [](CWaveFile& s, CWaveFile& d) { return ConvertToStereo(s, d, 2, -5, -1, NoCancel, nullptr); }),
    0);
  const std::vector<int> whole = Samples16(result);
  // The negative first frame of -5 counted as 0: all 40000 frames are there, two samples each.
  ASSERT_EQ(whole.size(), 80000u);
  // A frame deep in the file, past the first blocks: 33333 % 3000 - 1500 = -1167 on the left and
  // 1167 on the right.
  EXPECT_EQ(whole[2 * 33333], 33333 % 3000 - 1500);
  EXPECT_EQ(whole[2 * 33333 + 1], -(33333 % 3000 - 1500));
  // First past last: a header and no frames.
  CWaveHeader h;
  EXPECT_EQ(
    run(mono, [](CWaveFile& s, CWaveFile& d) { return ConvertToStereo(s, d, 0, 10, 5, NoCancel, nullptr); }),
    0);
  EXPECT_TRUE(Samples16(result, &h).empty());
  EXPECT_EQ(h.m_nChannels, 2);
  // Nothing to convert: the range is copied as it is.
  EXPECT_EQ(run(stereo, [](CWaveFile& s,
                           CWaveFile& d) { return ConvertToStereo(s, d, 1, 10, 12, NoCancel, nullptr); }),
            0);
  // The last frame is included here, so 10 to 12 gives three frames. The inversion asked for has
  // no effect on a source that is already stereo.
  EXPECT_EQ(Samples16(result, &h), (std::vector<int>{10, -10, 11, -11, 12, -12}));
  EXPECT_EQ(
    run(mono, [](CWaveFile& s,
                 CWaveFile& d) { return ConvertToMono(s, d, 50, TRUE, TRUE, 0, 1, NoCancel, nullptr); }),
    0);
  // The same for a mono source: balance and both inversions are ignored and frames 0 and 1 keep
  // their values.
  EXPECT_EQ(Samples16(result, &h), (std::vector<int>{-1500, -1499}));
  // A call-back that cancels at once: result 1 and a valid empty result.
  EXPECT_EQ(run(mono,
                [](CWaveFile& s, CWaveFile& d) {
                  return ConvertToStereo(
                    s, d, 0, -1, -1, [](double) { return 1; }, nullptr);
                }),
            1);
  EXPECT_TRUE(Samples16(result, &h).empty());
  EXPECT_EQ(h.m_nChannels, 2);
}

TEST_F(ProcessingTest, DetectionMarksFollowTheConversions)
{
  // Bits 0x02 and 0x08 alone, together and beside 0x04, and flags without either. The bits 0x01
  // and 0x04 must come through each operation unchanged.
  const std::vector<BYTE> flags = {0x00, 0x02, 0x04, 0x08, 0x0A, 0x0E, 0x01};
  struct Op {
    int level;  // -1: mark
    std::vector<BYTE> out;
  };
  // Marking adds 0x08 wherever 0x02 is set: 0x02 becomes 0x0A. Merging turns the two together into
  // 0x02, so 0x0E becomes 0x06. A lone 0x08 becomes 0x02 at levels 0 and 40 but stays 0x08 at 100.
  const Op ops[] = {
    {-1, {0x00, 0x0A, 0x04, 0x08, 0x0A, 0x0E, 0x01}},
    {0, {0x00, 0x02, 0x04, 0x02, 0x02, 0x06, 0x01}},
    {100, {0x00, 0x02, 0x04, 0x08, 0x02, 0x06, 0x01}},
    {40, {0x00, 0x02, 0x04, 0x02, 0x02, 0x06, 0x01}},
  };
  const std::string source = Path("source.det"), result = Path("result.det");
  const int nFlags = 40000;  // more than a block
  // Creates a file of the full length first; the block below fills it with the pattern.
  ASSERT_EQ(WriteZeroFile(source.c_str(), nFlags, -1), nFlags);
  {
    CDetFile file;
    ASSERT_TRUE(file.Open(source.c_str(), DISKFILE_MODE_READWRITE));
    std::vector<BYTE> all(nFlags);
    // The pattern is seven flags long, so blocks whose size is not a multiple of seven begin at
    // different points in it.
    for (int i = 0; i < nFlags; ++i) all[size_t(i)] = flags[size_t(i) % flags.size()];
    file.Seek(0, FILE_BEGIN);
    ASSERT_EQ(file.Write(all.data(), nFlags), nFlags);
    file.Close();
  }
  for (const Op& op : ops) {
    SCOPED_TRACE(op.level);
    // The result starts with only 10 flags, so the length check below proves that the operation
    // extends it to the source's length.
    ASSERT_EQ(WriteZeroFile(result.c_str(), 10, -1), 10);
    CDetFile src, dst;
    ASSERT_TRUE(src.Open(source.c_str(), DISKFILE_MODE_READ));
    ASSERT_TRUE(dst.Open(result.c_str(), DISKFILE_MODE_READWRITE));
    EXPECT_EQ(
      op.level < 0 ? MarkDetectionBits(src, dst, nullptr) : MergeDetectionBits(src, dst, op.level, nullptr),
      0);
    ASSERT_EQ(dst.GetLength(), nFlags);
    std::vector<BYTE> got(nFlags);
    // Reading has to begin at the first flag, wherever the operation left the file position.
    dst.Seek(0, FILE_BEGIN);
    ASSERT_EQ(dst.Read(got.data(), nFlags), nFlags);
    for (int i = 0; i < nFlags; ++i)
      if (got[size_t(i)] != op.out[size_t(i) % flags.size()]) {
        // Only the first wrong flag is reported, as one mistake in the rule would repeat all
        // through the pattern.
        ADD_FAILURE() << "flag " << i << ": " << int(got[size_t(i)]);
        break;
      }
    src.Close();
    dst.Close();
  }
}

namespace {

// Stays at type 0 with an empty text when no history can be read, so the caller's comparison of
// the text fails.
struct History {
  int nType = 0;
  std::string text;
};

// The result's history record and its description.
History LastHistory(const CString& result)
{
  History h;
  CInfoFile info;
  CString inf;
  // The order matters: the first call fills in the name that the second one reads.
  if (!MakeInfoFileName(result, inf) || info.Read(inf) != InfoReadResult::Ok) return h;
  h.nType = info.GetProcessType();
  // The stored type selects the class that understands the blob, which has to be loaded before it
  // can be described.
  std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(h.nType));
  pItem->Load(info.GetProcessBlob());
  CString s;
  pItem->Describe(s);
  h.text = (LPCSTR)s;
  return h;
}

}  // namespace

// The results are chained: the stereo file is made mono, and that mono file is the source of the
// stereo conversion and of the last dialog.
TEST_F(ProcessingTest, MonoAndStereoFromTheirDialogs)
{
  const std::string path = Path("duettape.wav");
  const int nFrames = 3000;
  // The left channel rises from -30000 to 29980 and the right falls from 3000 to -17993. Their
  // slopes differ, so mixed-up channels or frames show, and the mix used below stays clear of the
  // 16-bit limits.
  auto left = [](int f) { return f * 20 - 30000; };
  auto right = [](int f) { return 3000 - f * 7; };
  WriteWav(path, 2, 16, 22050, nFrames, [&](int f, int c) { return c ? right(f) : left(f); });
  Register(path);
  CWaveWnd* pSource = StartOn(path);
  ASSERT_NE(pSource, nullptr);

  // Convert to Stereo of a stereo file is refused before any dialog.
  {
    COrvaMessageBoxScript boxes;
    Command(40086);
    EXPECT_EQ(boxes.LastText(), "This soundfile already is a stereo soundfile.");
  }

  // Mono with 30 % of the right channel and the left channel inverted.
  CDialogScript mono;
  mono.Then(11077, [](HWND hDlg) {
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1307), "50%");
    ::SendMessageA(hDlg, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), LPARAM(::GetDlgItem(hDlg, 1287)));
    // The thumb was put at 40, and ten steps left of 1 each bring it to 30. The position is the
    // right channel's share, so the left reads 70%.
    for (int i = 0; i < 10; ++i)
      ::SendMessageA(hDlg, WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), LPARAM(::GetDlgItem(hDlg, 1287)));
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1307), "70%");
    EXPECT_EQ(CDialogScript::GetText(hDlg, 1306), "30%");
    // Inverts the left channel, which gives it the weight of -0.7 in the samples checked below.
    CDialogScript::SetCheck(hDlg, 1288, TRUE);
    ::RedrawWindow(hDlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Keeps a picture of the dialog in the temporary directory; the test does not compare it with
    // anything.
    OrvaSaveScreen((::testing::TempDir() + "tbx-mono.png").c_str());
    CDialogScript::Press(hDlg, IDOK);
  });
  Command(40085);
  ASSERT_TRUE(mono.Finished());
  CWaveWnd* pMono = Frame()->GetDestinationWnd();
  ASSERT_NE(pMono, nullptr);
  const CString strMono = pMono->GetPathName();
  CWaveHeader h;
  const std::vector<int> m = Samples16((LPCSTR)strMono, &h);
  ASSERT_EQ(m.size(), size_t(nFrames));
  EXPECT_EQ(h.m_nChannels, 1);
  // Frame 0 should be -0.7 * -30000 + 0.3 * 3000 = 21900. The cut to an integer is toward zero, as
  // in the conversion.
  for (int f = 0; f < nFrames; ++f)
    if (m[size_t(f)] != int(-0.7 * left(f) + 0.3 * right(f))) {
      ADD_FAILURE() << "frame " << f << ": " << m[size_t(f)];
      break;
    }
  History hm = LastHistory(strMono);
  EXPECT_EQ(hm.nType, HISTORY_MONO);
  EXPECT_EQ(hm.text, "Balance: 70% left, 30% right.");

  // The mono result as the source: Convert to Mono is refused, Stereo with the right channel inverted.
  Frame()->SetSourceWnd(pMono);
  // The mono file was the destination until now and has just become the source, so the destination
  // is cleared.
  Frame()->SetDestinationWnd(nullptr);
  {
    COrvaMessageBoxScript boxes;
    Command(40085);
    EXPECT_EQ(boxes.LastText(), "This soundfile already is a mono soundfile.");
  }
  // Play result converts the stretch around the cursor first; Process then converts the whole file.
  CDialogScript stereo;
  // Two steps on the same dialog: the first presses neither OK nor Cancel, and the second accepts
  // it.
  stereo
    .Then(11075,
          [](HWND hDlg) {
            // The dialog starts with this choice selected; pressing 1287 then changes it to the
            // inversion of the right channel.
            EXPECT_EQ(::IsDlgButtonChecked(hDlg, 1285), BST_CHECKED);
            CDialogScript::Press(hDlg, 1287);
            CDialogScript::Press(hDlg, 4003);
          })
    .Then(11075, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  Command(40086);
  ASSERT_TRUE(stereo.Finished());
  CWaveWnd* pStereo = Frame()->GetDestinationWnd();
  ASSERT_NE(pStereo, nullptr);
  const CString strStereo = pStereo->GetPathName();
  // The conversion has to write a file of its own and leave its source alone, since the source is
  // compared with the result below.
  EXPECT_NE(strStereo, strMono);
  const std::vector<int> s = Samples16((LPCSTR)strStereo, &h);
  EXPECT_EQ(h.m_nChannels, 2);
  ASSERT_EQ(s.size(), 2 * m.size());
  for (size_t f = 0; f < m.size(); ++f)
    if (s[2 * f] != m[f] || s[2 * f + 1] != (m[f] == -32768 ? 32767 : -m[f])) {
      ADD_FAILURE() << "frame " << f;
      break;
    }
  History hs = LastHistory(strStereo);
  EXPECT_EQ(hs.nType, HISTORY_STEREO);
  EXPECT_EQ(hs.text, "Phase inversion: Right channel");

  // The next dialog opens with the settings last accepted.
  CDialogScript again;
  again.Then(11075, [](HWND hDlg) {
    // The choice survives from the dialog closed with OK, although this is a new one.
    EXPECT_EQ(::IsDlgButtonChecked(hDlg, 1287), BST_CHECKED);
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  // The source has to be the mono file, because the command turns a stereo one away before any
  // dialog opens.
  Frame()->SetSourceWnd(pMono);
  Frame()->SetDestinationWnd(nullptr);
  Command(40086);
  EXPECT_TRUE(again.Finished());
}
