// Toolbox > Scale through its dialog: Find maximum gain, a factor that is not positive kept in the
// dialog, Process on the block only, and Edit > Undo putting the file back.
#include "ShellTestSupport.h"

#include "tests/support/DialogScript.h"
#include "windows/ScaleDlg.h"
#include "windows/WaveWnd.h"

// Queues three dialog steps, then sends the Scale command that they answer, so the script must be
// complete before the command goes out. What the steps read lands in locals captured by reference
// and is checked once the script has finished. The sound is judged from the bytes on disk, against
// a copy read before the program starts.
TEST_F(ShellTest, ScaleDialogScalesTheBlockByTheFactorTyped)
{
  WriteWav(Path("a.wav"), 1, 4000);  // a square wave of +-20000
  const std::vector<uint8_t> original = ReadBytes(Path("a.wav"));
  ASSERT_TRUE(Start({Path("a.wav")}));
  CWaveWnd* pWave = dynamic_cast<CWaveWnd*>(Frame()->GetActiveChart());
  ASSERT_NE(pWave, nullptr);
  // The ends are given in reverse; the check below expects frames 100 to 1099, both included, to
  // be scaled.
  pWave->SetBlock(1099, 100, Redraw::yes);
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  std::string initial, maxGain;
  // Holds the second step back until the search has filled in the gain, which would otherwise be
  // read empty.
  auto gainShown = [] {
    return !CDialogScript::GetText(OrvaFindDialog(IDD_SCALE), IDC_SCALE_MAX_GAIN).empty();
  };
  script
    .Then(IDD_SCALE,
          [&](HWND hDlg) {
            initial = CDialogScript::GetText(hDlg, IDC_SCALE_FACTOR);
            // No empty band under the buttons: the margin below the controls is the one above them.
            RECT client;
            ::GetClientRect(hDlg, &client);
            // Starting from the opposite edges lets the first child control replace both values.
            int nTop = client.bottom, nBottom = 0;
            for (HWND h = ::GetWindow(hDlg, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
              RECT r;
              ::GetWindowRect(h, &r);
              ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&r), 2);
              nTop = std::min(nTop, int(r.top));
              nBottom = std::max(nBottom, int(r.bottom));
            }
            EXPECT_NEAR(client.bottom - nBottom, nTop, 3);
            CDialogScript::Press(hDlg, IDC_SCALE_FIND_MAX);
          })
    .Then(
      IDD_SCALE,
      [&](HWND hDlg) {
        maxGain = CDialogScript::GetText(hDlg, IDC_SCALE_MAX_GAIN);
        CDialogScript::SetText(hDlg, IDC_SCALE_FACTOR, "-2");
        CDialogScript::Press(hDlg, IDOK);
      },
      gainShown)
    .Then(IDD_SCALE, [&](HWND hDlg) {
      CDialogScript::SetText(hDlg, IDC_SCALE_FACTOR, "0.5");
      CDialogScript::Press(hDlg, IDOK);
    });
  Frame()->SendMessage(WM_COMMAND, ID_WAVE_SCALE, 0);
  OrvaRunUntilIdle();
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(initial, "1");
  EXPECT_EQ(maxGain, "1.63835");  // 32767 / 20000
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "The scaling factor must be positive.");
  const std::vector<uint8_t> scaled = ReadBytes(Path("a.wav"));
  ASSERT_EQ(scaled.size(), original.size());
  for (int f = 0; f < 4000; ++f) {
    // Samples are little-endian after a 44-byte header: bytes E0 B1 give 0xB1E0 = 45536, which the
    // cast turns into -20000.
    int16_t before = int16_t(original[44 + 2 * f] | original[45 + 2 * f] << 8);
    int16_t after = int16_t(scaled[44 + 2 * f] | scaled[45 + 2 * f] << 8);
    // Halving 20000 or -20000 is exact, so rounding plays no part.
    ASSERT_EQ(after, f >= 100 && f <= 1099 ? before / 2 : before) << f;
  }
  Frame()->SendMessage(WM_COMMAND, ID_CHART_UNDO, 0);
  OrvaRunUntilIdle();
  EXPECT_EQ(ReadBytes(Path("a.wav")), original);
}
