// CD format: the conversion's paths on 8- and 16-bit sources at 44100 Hz and other rates, a tone's
// frequency and level through the resampler, and the command with its dialog and history record.
#include "tests/processing/ProcessingTestSupport.h"

#include "core/WaveFile.h"
#include "dialogs/conversions/CDFormatConversion.h"
#include "tests/support/WavFixture.h"

#include <cmath>
#include <memory>

namespace {

const double kPi = 3.14159265358979323846;

// Progress call-back for the conversions; returning 0 lets them go on.
int NoCancel(double)
{
  return 0;
}

// Returns the samples interleaved, left before right. A file that does not open gives an empty
// vector and leaves the header untouched.
std::vector<int> Samples16(const std::string& path, CWaveHeader* pHeader = nullptr)
{
  CWaveFile file;
  if (!file.Open(path.c_str(), DISKFILE_MODE_READ)) return {};
  if (pHeader) *pHeader = file.Header();
  const int nLength = file.GetLength(), nChannels = file.Header().m_nChannels;
  // GetLength counts frames, so the buffer needs one value per channel for each of them.
  std::vector<SHORT> s(size_t(nLength) * nChannels);
  file.Seek(0, FILE_BEGIN);
  if (nLength) file.Read(s.data(), nLength);
  file.Close();
  return std::vector<int>(s.begin(), s.end());
}

// The default range of -1, -1 converts the whole file. A result of -99 means that one of the files
// did not open.
int Convert(const std::string& source, const std::string& result, int nQuality, int nInversion,
            int nFirst = -1, int nEnd = -1)
{
  CWaveFile src, dst;
  if (!src.Open(source.c_str(), DISKFILE_MODE_READ) ||
      !dst.Open(result.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE))
    return -99;
  const int r = ConvertToCDFormat(src, dst, nQuality, nInversion, nFirst, nEnd, NoCancel, nullptr);
  src.Close();
  dst.Close();
  return r;
}

// Amplitude and phase-free frequency estimate of one channel by correlation with a sine and cosine.
double ToneLevel(const std::vector<int>& s, int nChannels, int nChannel, double dFrequency, int nRate)
{
  double c = 0, q = 0;
  const size_t nFrames = s.size() / nChannels;
  const size_t a = nFrames / 4, b = 3 * nFrames / 4;  // away from the filter's ends
  for (size_t f = a; f < b; ++f) {
    // The angle of the reference tone at this frame. Another frequency drifts against it and
    // averages out to almost nothing, so a good level also proves the pitch.
    const double t = 2 * kPi * dFrequency * double(f) / nRate;
    c += s[f * nChannels + nChannel] * std::cos(t);
    q += s[f * nChannels + nChannel] * std::sin(t);
  }
  // A tone of amplitude A correlates to A/2 per frame, split between sine and cosine by its phase.
  // Twice the root of the squares gives A back whatever the phase: 12000 in, about 12000 out.
  return 2 * std::sqrt(c * c + q * q) / double(b - a);
}

}  // namespace

TEST_F(ProcessingTest, CDFormatOfEveryKindOfSourceIsSixteenBitStereoAt44100)
{
  const std::string result = Path("cd.wav");
  struct Source {
    const char* name;
    int channels, bits, rate;
  };
  const Source sources[] = {
    {"8-bit mono 22050", 1, 8, 22050},     {"16-bit mono 22050", 1, 16, 22050},
    {"8-bit stereo 44100", 2, 8, 44100},   {"8-bit mono 44100", 1, 8, 44100},
    {"16-bit mono 44100", 1, 16, 44100},   {"16-bit stereo 48000", 2, 16, 48000},
    {"16-bit stereo 44100", 2, 16, 44100},
  };
  for (const Source& src : sources) {
    SCOPED_TRACE(src.name);
    const std::string path = Path("source.wav");
    // Half a second of sound at each rate, for example 11025 frames at 22050 Hz.
    const int nFrames = src.rate / 2;
    const double dTone = 1000.0, dLevel = 12000.0;
    auto tone = [&](int f, int c) {
      // The right channel has half the level of the left, so swapped or mixed channels would show
      // up in the levels below.
      const double v = (c ? 0.5 : 1.0) * dLevel * std::sin(2 * kPi * dTone * f / src.rate);
      // 8-bit WAV samples are unsigned around 128. The peak of 12000 / 256 = 46.9 rounds to 47 and
      // is stored as 175.
      return src.bits == 8 ? int(std::lround(v / 256)) + 128 : int(std::lround(v));
    };
    WriteWav(path, src.channels, src.bits, src.rate, nFrames, tone);
    ASSERT_EQ(Convert(path, result, 8, 2), 0);
    CWaveHeader h;
    const std::vector<int> out = Samples16(result, &h);
    EXPECT_EQ(h.m_nChannels, 2);
    EXPECT_EQ(h.m_wBitsPerSample, 16);
    EXPECT_EQ(h.m_nSamplesPerSec, 44100u);
    EXPECT_EQ(h.m_nBlockAlign, 4);
    EXPECT_EQ(h.m_nAvgBytesPerSec, 176400u);
    // The duration must stay the same: 24000 frames at 48000 Hz become 22050, give or take 1 % for
    // the resampler.
    const double nExpected = double(nFrames) * 44100 / src.rate;
    EXPECT_NEAR(double(out.size() / 2), nExpected, nExpected * 0.01);
    // The tone keeps its frequency and level (within the 8-bit steps) in both channels.
    const double l = ToneLevel(out, 2, 0, dTone, 44100), r = ToneLevel(out, 2, 1, dTone, 44100);
    EXPECT_NEAR(l, dLevel, dLevel * 0.02);
    // A mono source fills both channels at full level. The right copy is negated, but ToneLevel
    // ignores the sign.
    EXPECT_NEAR(r, src.channels == 2 ? dLevel / 2 : dLevel, dLevel * 0.02);
    // Phase inversion 2 negates a mono source's right copy; a stereo source keeps its channels.
    size_t nDiffer = 0;
    for (size_t f = 0; f < out.size() / 2; ++f) {
      const int left = out[2 * f], right = out[2 * f + 1];
      // 32768 does not fit in 16 bits, so the negative of -32768 is expected as 32767.
      if (src.channels == 1 && right != (left == -32768 ? 32767 : -left)) ++nDiffer;
    }
    EXPECT_EQ(nDiffer, 0u);
  }
}

TEST_F(ProcessingTest, CDFormatRangesAndThePhaseOfTheLeftChannel)
{
  const std::string mono = Path("mono.wav"), result = Path("cd.wav");
  // Outside frame 0 the samples are a ramp in steps of 30, so a value tells its frame: frame 1 is
  // -14970, frame 998 is 14940.
  WriteWav(mono, 1, 16, 44100, 1000, [](int f, int) { return f == 0 ? -32768 : f * 30 - 15000; });
  // Frames first up to end, the left copy negated; -32768 becomes 32767.
  ASSERT_EQ(Convert(mono, result, 8, 1, 0, 3), 0);
  // The end is exclusive: 0 to 3 gives frames 0, 1 and 2. In each pair the left value is the
  // negated one and the right is the source's.
  EXPECT_EQ(Samples16(result), (std::vector<int>{32767, -32768, 14970, -14970, 14940, -14940}));
  // An end of -1 means up to the end of the file, here frames 998 and 999. With inversion 0 both
  // copies are equal.
  ASSERT_EQ(Convert(mono, result, 4, 0, 998, -1), 0);
  EXPECT_EQ(Samples16(result), (std::vector<int>{14940, 14940, 14970, 14970}));
  CWaveHeader h;
  // An empty range still succeeds and leaves a file with a complete CD header and no frames.
  ASSERT_EQ(Convert(mono, result, 8, 0, 5, 5), 0);
  EXPECT_TRUE(Samples16(result, &h).empty());
  EXPECT_EQ(h.m_nChannels, 2);
  EXPECT_EQ(h.m_wBitsPerSample, 16);
}

TEST_F(ProcessingTest, CDFormatFromItsDialog)
{
  const std::string path = Path("oldtape.wav"), cd = Path("cdready.wav");
  const int nFrames = 11025;
  // A peak of 90 steps in 8 bits is 90 * 256 = 23040 in 16 bits, the level expected of the result
  // below.
  WriteWav(path, 1, 8, 22050, nFrames,
           [](int f, int) { return 128 + int(std::lround(90 * std::sin(2 * kPi * 500.0 * f / 22050))); });
  WriteWav(cd, 2, 16, 44100, 100, [](int f, int c) { return f; });
  Register(path);
  CWaveWnd* pSource = StartOn(path);
  ASSERT_NE(pSource, nullptr);

  CDialogScript script;
  // The steps have to be in place before Command, because the dialog has opened and closed by the
  // time it returns.
  script.Then(11080, [](HWND hDlg) {
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, 1297)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, 1300)));
    // The first entry of the quality list is left selected and appears in the history text as
    // "Very good".
    EXPECT_EQ(::SendDlgItemMessageA(hDlg, 1300, CB_GETCURSEL, 0, 0), 0);
    // Selects the inversion of the right channel, as the samples and the history text confirm.
    CDialogScript::Press(hDlg, 1299);
    CDialogScript::Press(hDlg, IDOK);
  });
  Command(40087);
  ASSERT_TRUE(script.Finished());
  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_NE(pResult, nullptr);
  CWaveHeader h;
  const std::vector<int> out = Samples16((LPCSTR)pResult->GetPathName(), &h);
  EXPECT_EQ(h.m_nChannels, 2);
  EXPECT_EQ(h.m_wBitsPerSample, 16);
  EXPECT_EQ(h.m_nSamplesPerSec, 44100u);
  // From 22050 to 44100 Hz the number of frames doubles.
  EXPECT_NEAR(double(out.size() / 2), 2.0 * nFrames, 2.0 * nFrames * 0.01);
  EXPECT_NEAR(ToneLevel(out, 2, 0, 500.0, 44100), 90.0 * 256, 90.0 * 256 * 0.02);
  for (size_t f = 0; f < out.size() / 2; ++f)
    if (out[2 * f + 1] != (out[2 * f] == -32768 ? 32767 : -out[2 * f])) {
      // One failure is enough; without the break a wrong channel would report thousands of frames.
      ADD_FAILURE() << "frame " << f;
      break;
    }
  CInfoFile info;
  CString inf;
  ASSERT_TRUE(MakeInfoFileName(pResult->GetPathName(), inf));
  ASSERT_EQ(info.Read(inf), InfoReadResult::Ok);
  EXPECT_EQ(info.GetProcessType(), HISTORY_CD_FORMAT);
  std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(HISTORY_CD_FORMAT));
  // The type picks the class that can read the stored blob, so the record is created from it
  // before loading.
  pItem->Load(info.GetProcessBlob());
  CString text;
  pItem->Describe(text);
  EXPECT_STREQ(text, "Phase inversion: Right channel\r\nQuality: Very good");

  // A stereo 48000 Hz source: the phase inversion does not apply; the quality is chosen.
  const std::string dat = Path("dat.wav");
  WriteWav(dat, 2, 16, 48000, 4800, [](int f, int c) { return c ? f : -f; });
  Frame()->OpenFile(dat.c_str(), FALSE);
  OrvaRunUntilIdle();
  auto* pDat = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(dat.c_str()));
  ASSERT_NE(pDat, nullptr);
  Frame()->SetSourceWnd(pDat);
  // Clears the result of the first conversion, so that the command does not start with it as its
  // destination.
  Frame()->SetDestinationWnd(nullptr);
  CDialogScript stereo;
  stereo.Then(11080, [](HWND hDlg) {
    // These are the phase inversion choices, which apply to mono sources only.
    for (int nID : {1297, 1298, 1299}) EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDlg, nID)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hDlg, 1300)));
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  Command(40087);
  EXPECT_TRUE(stereo.Finished());

  // A 16-bit stereo 44100 Hz file is in CD format already: the message and no dialog.
  Frame()->OpenFile(cd.c_str(), FALSE);
  OrvaRunUntilIdle();
  auto* pCD = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(cd.c_str()));
  ASSERT_NE(pCD, nullptr);
  Frame()->SetSourceWnd(pCD);
  Frame()->SetDestinationWnd(nullptr);
  CDialogScript none;
  // This step should not run. It is there to cancel a dialog that opens by mistake, which would
  // otherwise wait for input.
  none.Then(11080, [](HWND hDlg) { CDialogScript::Press(hDlg, IDCANCEL); });
  COrvaMessageBoxScript boxes;
  Command(40087);
  EXPECT_EQ(boxes.LastText(), "This soundfile already is in CD format.");
  // No step was carried out, so no dialog appeared.
  EXPECT_EQ(none.Done(), 0u);
}
