// Toolbox > Fade in and Fade out: the gains of the first and last steps, the frames after the fade
// untouched, Edit > Undo back to the original bytes, and files too short for a fade left alone.
#include "PeripheryTestSupport.h"

#include "dialogs/toolbox/FadeDlg.h"
#include "platform/backends/AudioBackend.h"
#include "platform/user/Automation.h"

#include <cmath>
#include <fstream>
#include <set>

namespace {

// The file's frames as 16-bit values of the first channel (8-bit bytes widened around 128).
std::vector<int> FirstChannel(const std::string& path, int channels, int bits)
{
  std::vector<uint8_t> data = DataOf(path);
  std::vector<int> out;
  const size_t frame = size_t(channels * bits / 8);
  for (size_t at = 0; at + frame <= data.size(); at += frame)
    out.push_back(bits == 8 ? (int(data[at]) - 128) * 256 : int16_t(Le16(data, at)));
  return out;
}

// A gain applied as the fade does it: single precision, truncated toward zero.
int Faded(float gain, int sample)
{
  return int(gain * float(sample));
}

// Both directions as at the program's start.
void ForgetFadeSettings()
{
  GetFadeSettings(fadeIn) = FadeSettings();
  GetFadeSettings(fadeOut) = FadeSettings();
}

}  // namespace

TEST(FadeGains, FirstAndLastStepsFollowTheLevel)
{
  const float J96 = FadeLevelFactor(-96);
  EXPECT_NEAR(J96, 1.585e-5, 0.001e-5);
  EXPECT_NEAR(FadeLevelFactor(-48), std::pow(10.0, -48.0 / 20.0), 1e-6);
  EXPECT_EQ(FadeLevelFactor(0), 1.0f);
  // Linear fade in over 8820 steps: J first, J + (1 - J) x 8819 / 8820 last.
  EXPECT_EQ(FadeGain(fadeIn, 1, 0, 8820, J96), J96);
  EXPECT_FLOAT_EQ(FadeGain(fadeIn, 1, 8819, 8820, J96), J96 + (1 - J96) * 8819.0f / 8820.0f);
  // Logarithmic: the fade in starts at J, the fade out ends exactly at J and starts at full level.
  EXPECT_EQ(FadeGain(fadeIn, 0, 0, 100, J96), J96);
  EXPECT_EQ(FadeGain(fadeOut, 0, 99, 100, J96), J96);
  EXPECT_EQ(FadeGain(fadeOut, 0, 0, 100, J96), 1.0f);
  EXPECT_EQ(FadeGain(fadeOut, 1, 0, 100, J96), 1.0f);
}

TEST_F(PeripheryTest, FadesFromTheirDialogsChangeOnlyTheFadedFramesAndUndoRestoresThem)
{
  // Each direction's first dialog opens with its defaults; later ones keep the frames and adapt the
  // level to the file's bits.
  struct Case {
    int direction, shape, channels, bits, rate;
    int frames, level;  // as the dialog shows them
  } cases[] = {
    {fadeIn, 1, 2, 16, 44100, 44100, -96},
    {fadeOut, 0, 1, 8, 22050, 22050, -48},
    {fadeIn, 0, 1, 8, 22050, 44100, -48},
    {fadeOut, 1, 2, 16, 44100, 22050, -96},
  };
  ForgetFadeSettings();
  StartHere();
  COrvaMessageBoxScript boxes;
  int n = 0;
  for (const Case& c : cases) {
    std::string tag = std::to_string(n++);
    std::string path = Path(("f" + tag + ".wav").c_str());
    const int length = 3 * c.rate;
    WriteWav(path, c.channels, c.bits, c.rate, length, [&](int f, int ch) {
      return c.bits == 8 ? 200 - f % 3 : (20000 + (f % 7) * 100 - ch * 3000) & 0xFFFF;
    });
    std::vector<uint8_t> before = ReadBytes(path);
    CWaveWnd* pWave = Open(path);
    ASSERT_NE(pWave, nullptr);
    std::string frames, level, caption;
    CDialogScript script;
    script.Then(c.direction == fadeIn ? IDD_FADE_IN : IDD_FADE_OUT, [&](HWND hDlg) {
      frames = CDialogScript::GetText(hDlg, IDC_FADE_FRAMES);
      level = CDialogScript::GetText(hDlg, IDC_FADE_LEVEL);
      char text[256] = "";
      ::GetWindowTextA(hDlg, text, sizeof text);
      caption = text;
      Click(hDlg, c.shape ? IDC_FADE_LINEAR : IDC_FADE_LOG);
      Press(hDlg, IDOK);
    });
    Command(c.direction == fadeIn ? 40034 : 40040);
    ASSERT_TRUE(script.Finished()) << tag;
    EXPECT_EQ(frames, std::to_string(c.frames)) << tag;
    EXPECT_EQ(level, std::to_string(c.level)) << tag;
    EXPECT_EQ(caption, std::string(c.direction == fadeIn ? "Fade In: " : "Fade Out: ") + "f" + tag + ".wav");

    std::vector<int> in = FirstChannel(Path(("f" + tag + ".wav").c_str()), c.channels, c.bits);
    std::vector<uint8_t> afterBytes = ReadBytes(path);
    // The original samples of the first channel, from the bytes kept.
    std::vector<int> orig;
    {
      std::string copy = Path(("orig" + tag + ".wav").c_str());
      std::ofstream(copy, std::ios::binary)
        .write(reinterpret_cast<const char*>(before.data()), std::streamsize(before.size()));
      orig = FirstChannel(copy, c.channels, c.bits);
    }
    ASSERT_EQ(in.size(), size_t(length)) << tag;
    const int H = c.frames / 5;
    const float J = FadeLevelFactor(c.level);
    const int tolerance = c.bits == 8 ? 256 : 0;  // 8-bit results are stored back as bytes
    // The first and last steps of the fade; the other side of it is untouched.
    int firstAt, lastAt, untouchedFrom, untouchedTo;
    if (c.direction == fadeIn) {
      firstAt = 0, lastAt = 5 * H - 1, untouchedFrom = 5 * H, untouchedTo = length;
    } else {
      firstAt = length - c.frames, lastAt = length - 1, untouchedFrom = 0, untouchedTo = length - c.frames;
    }
    EXPECT_NEAR(in[firstAt], Faded(FadeGain(c.direction, c.shape, 0, H, J), orig[firstAt]), tolerance) << tag;
    EXPECT_NEAR(in[lastAt], Faded(FadeGain(c.direction, c.shape, H - 1, H, J), orig[lastAt]), tolerance)
      << tag;
    EXPECT_TRUE(
      std::equal(in.begin() + untouchedFrom, in.begin() + untouchedTo, orig.begin() + untouchedFrom))
      << tag;
    EXPECT_NE(afterBytes, before) << tag;

    Command(ID_CHART_UNDO);
    EXPECT_EQ(ReadBytes(path), before) << tag;
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}

TEST_F(PeripheryTest, AFileTooShortForTwoStepsIsRefusedAndStaysAsItWas)
{
  WriteWav(Path("five.wav"), 1, 16, 22050, 5, [](int f, int) { return 1000 * (f + 1); });
  std::vector<uint8_t> before = ReadBytes(Path("five.wav"));
  StartHere();
  ASSERT_NE(Open(Path("five.wav")), nullptr);
  COrvaMessageBoxScript boxes;
  for (UINT command : {40034u, 40040u}) {
    CDialogScript script;
    script.Then(command == 40034 ? IDD_FADE_IN : IDD_FADE_OUT, [](HWND hDlg) { Press(hDlg, IDOK); });
    Command(command);
    EXPECT_TRUE(script.Finished());
  }
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.LastText(), "The file is too short for a fade.");
  EXPECT_EQ(ReadBytes(Path("five.wav")), before);
}

TEST_F(PeripheryTest, FadeFieldsFollowEachOtherAndTheSpinsStepAndClamp)
{
  WriteWav(Path("tone.wav"), 1, 16, 44100, 44100, [](int f, int) { return f % 1000; });
  ForgetFadeSettings();
  StartHere();
  ASSERT_NE(Open(Path("tone.wav")), nullptr);
  COrvaMessageBoxScript boxes;
  std::vector<std::string> seen;
  CDialogScript script;
  script.Then(IDD_FADE_OUT, [&](HWND hDlg) {
    auto spin = [&](int nSpin, int code) {
      ::SendMessageA(hDlg, WM_VSCROLL, MAKEWPARAM(code, 0), (LPARAM)::GetDlgItem(hDlg, nSpin));
    };
    // Typing a time out of range says so and takes the limit, with the frames at the maximum.
    ::SetFocus(::GetDlgItem(hDlg, IDC_FADE_TIME));
    CDialogScript::SetText(hDlg, IDC_FADE_TIME, "25000");
    seen.push_back(CDialogScript::GetText(hDlg, IDC_FADE_TIME) + " " +
                   CDialogScript::GetText(hDlg, IDC_FADE_FRAMES));
    // 1250 ms: the large step goes up to 2000, the frames follow.
    CDialogScript::SetText(hDlg, IDC_FADE_TIME, "1250");
    spin(IDC_FADE_TIME_SPIN_LARGE, SB_LINEUP);
    seen.push_back(CDialogScript::GetText(hDlg, IDC_FADE_TIME) + " " +
                   CDialogScript::GetText(hDlg, IDC_FADE_FRAMES));
    CDialogScript::SetText(hDlg, IDC_FADE_TIME, "1250");
    spin(IDC_FADE_TIME_SPIN_LARGE, SB_LINEDOWN);
    seen.push_back(CDialogScript::GetText(hDlg, IDC_FADE_TIME) + " " +
                   CDialogScript::GetText(hDlg, IDC_FADE_FRAMES));
    // The level steps by 3 dB down to the minimum and stays there.
    ::SetFocus(::GetDlgItem(hDlg, IDC_FADE_LEVEL));
    CDialogScript::SetText(hDlg, IDC_FADE_LEVEL, "-94");
    spin(IDC_FADE_LEVEL_SPIN, SB_LINEDOWN);
    seen.push_back(CDialogScript::GetText(hDlg, IDC_FADE_LEVEL));
    spin(IDC_FADE_LEVEL_SPIN, SB_LINEDOWN);
    seen.push_back(CDialogScript::GetText(hDlg, IDC_FADE_LEVEL));
    Click(hDlg, IDCANCEL);
  });
  Command(40040);
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(seen, (std::vector<std::string>{"20000 882000", "2000 88200", "0 0", "-96", "-96"}));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "The decay time must be larger than 0 and smaller than 20000.");

  // The cancelled first dialog leaves the defaults for the next one.
  std::string frames;
  CDialogScript again;
  again.Then(IDD_FADE_OUT, [&](HWND hDlg) {
    frames = CDialogScript::GetText(hDlg, IDC_FADE_FRAMES);
    Click(hDlg, IDCANCEL);
  });
  Command(40040);
  EXPECT_EQ(frames, "44100");
}

// Audition plays the fade with two seconds of the file beyond it, made again after a change of shape,
// and Cancel leaves the file and the temporary folder as they were.
TEST_F(PeripheryTest, AuditionPlaysTheFadedStretchWithItsTailAndCancelKeepsTheFile)
{
  struct Case {
    int direction, channels, bits;
  } cases[] = {{fadeIn, 2, 16}, {fadeOut, 1, 8}};
  const int rate = 22050, length = 4 * rate;
  // The defaults: one second, 22050 frames, the minimum level; with the 2 s tail the audition holds
  // 66150 frames, the fade being the first or the last 22050 of them.
  const int E = rate, G = 3 * rate, H = E / 5;
  StartHere();
  COrvaMessageBoxScript boxes;
  int n = 0;
  for (const Case& c : cases) {
    const std::string tag = std::to_string(n++);
    const std::string path = Path(("a" + tag + ".wav").c_str()),
                      played = Path(("played" + tag + ".wav").c_str());
    WriteWav(path, c.channels, c.bits, rate, length, [&](int f, int ch) {
      return c.bits == 8 ? 60 + (f * 7 + ch) % 137 : (9000 + (f * 37) % 20000 - ch * 5000) & 0xFFFF;
    });
    const std::vector<uint8_t> before = ReadBytes(path), data = DataOf(path);
    const int align = c.channels * c.bits / 8, first = c.direction == fadeIn ? 0 : length - G;
    const float J = FadeLevelFactor(c.bits == 8 ? -48 : -96);
    // Frame k of the audition with the gains of a shape.
    auto expected = [&](int shape) {
      std::vector<int> out;
      for (int k = 0; k < G; ++k) {
        int step = -1;
        if (c.direction == fadeIn && k < 5 * H) step = k / 5;
        if (c.direction == fadeOut && k >= G - E) step = std::min((k - (G - E)) / 5, H - 1);
        for (int ch = 0; ch < c.channels; ++ch) {
          const size_t at = size_t(first + k) * align + size_t(ch * c.bits / 8);
          const int v = c.bits == 8 ? (int(data[at]) - 128) * 256 : int16_t(Le16(data, at));
          out.push_back(step < 0 ? v : int(FadeGain(c.direction, shape, step, H, J) * float(v)));
        }
      }
      return out;
    };
    auto heard = [&](size_t from) {
      const std::vector<uint8_t> bytes = DataOf(played);
      std::vector<int> out;
      for (size_t at = from; at + c.bits / 8 <= bytes.size(); at += c.bits / 8)
        out.push_back(c.bits == 8 ? (int(bytes[at]) - 128) * 256 : int16_t(Le16(bytes, at)));
      return out;
    };
    auto near = [&](const std::vector<int>& a, const std::vector<int>& b) {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > (c.bits == 8 ? 256 : 0)) return false;
      return true;
    };
    auto tempFiles = [&] {
      std::set<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(dir / "tmp"))
        names.insert(entry.path().filename().string());
      return names;
    };
    const std::set<std::string> tempBefore = tempFiles();
    ForgetFadeSettings();
    ASSERT_NE(Open(path), nullptr);
    OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
    bool linear = false, again = false, logarithmic = false;
    CDialogScript script;
    script.Then(c.direction == fadeIn ? IDD_FADE_IN : IDD_FADE_OUT, [&](HWND hDlg) {
      Click(hDlg, IDC_FADE_AUDITION);
      linear = near(heard(0), expected(1));
      // Played again as it is, then made anew for the other shape.
      Click(hDlg, IDC_FADE_AUDITION);
      again = near(heard(size_t(G) * align), expected(1));
      Click(hDlg, IDC_FADE_LOG);
      Click(hDlg, IDC_FADE_AUDITION);
      logarithmic = near(heard(size_t(2 * G) * align), expected(0));
      Click(hDlg, IDCANCEL);
    });
    Command(c.direction == fadeIn ? 40034 : 40040);
    OrvaSetAudioBackend(nullptr);
    ASSERT_TRUE(script.Finished()) << tag;
    EXPECT_TRUE(linear) << tag;
    EXPECT_TRUE(again) << tag;
    EXPECT_TRUE(logarithmic) << tag;
    EXPECT_EQ(DataOf(played).size(), size_t(3 * G) * align) << tag;
    EXPECT_NE(expected(0), expected(1)) << tag;
    EXPECT_EQ(ReadBytes(path), before) << tag;
    EXPECT_EQ(tempFiles(), tempBefore) << tag;
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
}
