// Restore > Suppress lead vocal chosen from the menu with two windows open: what the result holds,
// tone by tone and in time with the source.
#include "ProgramTestSupport.h"

#include "resources/resource.h"
#include "tests/support/ToneLevel.h"

#include <cmath>
#include <cstring>

using namespace program_test;

namespace {

class SuppressVocalResultTest : public ProgramTest {};

// A voice at 330 Hz in both channels over an instrument in each (196 Hz left, 523 Hz right), the
// defaults (all of the other channel, bass below 200 Hz and treble above 8 kHz kept): the voice
// goes, the left instrument stays where it was (it lies in the bass the page keeps) and the right
// instrument comes over into the left channel inverted; the result is as long as the source and in
// time with it; the other window's file is untouched.
TEST_F(SuppressVocalResultTest, TheVoiceCommonToBothChannelsGoesAndTheRestStaysInTime)
{
  StartEmpty();
  const int kRate = 44100, kFrames = 2 * kRate;
  auto tone = [](double hz, int f) { return std::sin(2 * M_PI * hz * f / kRate); };
  WriteWav(Path("OTHER.WAV"), 2, 3000);
  WriteWav(Path("SONG.WAV"), 2, 16, kRate, kFrames, [&](int f, int c) {
    return int(std::lround(9000 * tone(330, f) + 7000 * tone(c ? 523 : 196, f)));
  });
  ASSERT_NE(Open(Path("OTHER.WAV")), nullptr);
  const uint64_t other = HashOf(Path("OTHER.WAV"));
  CWaveWnd* pSong = Open(Path("SONG.WAV"));
  ASSERT_NE(pSong, nullptr);
  Frame()->SetSourceWnd(pSong);

  CDialogScript script;
  script.Then(11124, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
  COrvaMessageBoxScript boxes;
  boxes.Answer(IDYES);
  ASSERT_GE(ChooseCommand(ID_RESTORE_SUPPRESS_VOCAL, FALSE, FALSE), 0);
  ASSERT_TRUE(script.Finished());
  CWaveWnd* pResult = Frame()->GetDestinationWnd();
  ASSERT_NE(pResult, nullptr);
  const std::vector<uint8_t> data = DataOf(std::string(pResult->GetPathName()));
  ASSERT_EQ(data.size(), size_t(4 * kFrames));
  std::vector<int16_t> left(kFrames), right(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    std::memcpy(&left[size_t(f)], &data[size_t(4 * f)], 2);
    std::memcpy(&right[size_t(f)], &data[size_t(4 * f + 2)], 2);
  }
  // Over the middle second, away from both ends.
  const size_t a = kRate / 2, b = a + kRate;
  auto level = [&](const std::vector<int16_t>& s, double hz) { return ToneLevel(s, hz, kRate, a, b); };
  EXPECT_LT(level(left, 330), 300);
  EXPECT_LT(level(right, 330), 300);
  EXPECT_NEAR(level(left, 196), 7000, 350);
  EXPECT_NEAR(level(left, 523), 7000, 350);
  EXPECT_NEAR(level(right, 523), 7000, 350);
  // In time: what is left of the left instrument follows the source sample by sample.
  double err = 0;
  for (size_t i = a; i < b; ++i) {
    const double expected = 7000 * tone(196, int(i)) - 7000 * tone(523, int(i));
    err = std::max(err, std::abs(left[i] - expected));
  }
  EXPECT_LT(err, 1500);
  EXPECT_EQ(HashOf(Path("OTHER.WAV")), other);
}

}  // namespace
