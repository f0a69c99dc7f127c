// Options > Colors: palette clicks repaint the charts at once, schemes are kept in orvawin.clr
// across a restart, and a damaged scheme file is refused without harm.
#include "ShellTestSupport.h"

#include "resources/resource.h"
#include "shell/ColorSchemes.h"
#include "shell/ColorsDlg.h"
#include "shell/ProgramSettings.h"
#include "tests/support/DialogScript.h"
#include "tests/support/FileFaults.h"
#include "windows/WaveWnd.h"

namespace {

// Drives the color dialog of the running program by script and judges the outcome by the pixels on
// screen, the bytes of the scheme file and the message boxes. The program must be started first; a
// test then queues its dialog steps, sends the command that opens the dialog, and checks the
// values the steps captured once the command has returned. Two colour orders meet here: settings
// are COLORREF (0xBBGGRR) and screen pixels are 0xRRGGBB, so red and blue swap places between
// them.
class ColorsTest : public ShellTest {
 protected:
  // The share of the first wave window's client area in a colour (0xRRGGBB).
  double Share(DWORD rgb)
  {
    std::vector<CWaveWnd*> waves = Frame()->GetWaveCharts();
    // No wave window gives -1, which fails every "greater than" check of the callers instead of
    // passing for a colour that is merely absent.
    if (waves.empty()) return -1;
    CWaveWnd* pWave = waves[0];
    // Paints what is still pending, so that the pixels read below already have the current
    // colours.
    pWave->UpdateWindow();
    RECT rc{};
    pWave->GetClientRect(&rc);
    pWave->ClientToScreen(&rc);
    int n = 0, nIn = 0;
    // Every third pixel in both directions is enough for a share: a 300 by 90 area takes 100 x 30
    // = 3000 samples, and 1800 hits give 0.6.
    for (int y = rc.top; y < rc.bottom; y += 3)
      for (int x = rc.left; x < rc.right; x += 3, ++n) nIn += OrvaScreenPixel(x, y) == rgb;
    return n ? double(nIn) / n : 0;
  }
  // The colours are program-wide: each test starts from the defaults.
  static void StartFromDefaults()
  {
    // COLORREF order: 0x00FFFF is yellow here and the last entry, 0x0000FF, is red, while
    // Share(0x0000FF) looks for blue.
    const COLORREF defaults[CHART_COLOR_COUNT] = {0x000000, 0xFFFFFF, 0x808080, 0x808080,
                                                  0xC0C0C0, 0x00FFFF, 0x00FF00, 0x0000FF};
    SetColorSettings(defaults);
    OrvaRunUntilIdle();
  }
  std::string SchemesPath() { return (dir / "home" / "orvawin.clr").string(); }
  // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification is sent by hand; without it the
  // dialog would not learn of the choice.
  static void Choose(HWND hDlg, int nIndex)
  {
    ::SendDlgItemMessageA(hDlg, IDC_COLOR_SCHEMES, CB_SETCURSEL, WPARAM(nIndex), 0);
    ::SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDC_COLOR_SCHEMES, CBN_SELCHANGE),
                   LPARAM(::GetDlgItem(hDlg, IDC_COLOR_SCHEMES)));
    OrvaRunUntilIdle();
  }
};

}  // namespace

TEST_F(ColorsTest, AddedSchemeIsChosenAfterARestartAndColoursTheCharts)
{
  WriteWav(Path("a.wav"), 1, 3000);
  ASSERT_TRUE(Start({Path("a.wav")}));
  StartFromDefaults();
  ASSERT_GT(Share(0x000000), 0.5);
  COrvaMessageBoxScript boxes;
  {
    CDialogScript script;
    double fBlueAtOnce = 0;
    script
      .Then(IDD_COLORS,
            [&](HWND hDlg) {
              // "Window background" is selected: blue from the palette repaints at once.
              CDialogScript::Press(hDlg, 1204);
              OrvaRunUntilIdle();
              // Measured while the dialog is still open, before Add or OK, so the repaint can only
              // come from the palette click.
              fBlueAtOnce = Share(0x0000FF);
              CDialogScript::Press(hDlg, IDC_COLOR_ADD);
            })
      .Then(IDD_ADD_PRESET,
            [](HWND hName) {
              CDialogScript::SetText(hName, IDC_PRESET_NAME, "Blue");
              CDialogScript::Press(hName, IDOK);
            })
      .Then(IDD_COLORS, [&](HWND hDlg) {
        EXPECT_EQ(CDialogScript::GetText(hDlg, IDC_COLOR_SCHEMES), "Blue");
        // A picture is saved only when the environment names a directory for it; no check depends
        // on it.
        if (const char* png = std::getenv("ORVA_PNG_DIR"))
          OrvaSaveScreen((std::string(png) + "/rec-colors.png").c_str());
        // Back to the defaults before closing: the restart must not bring blue by itself.
        CDialogScript::Press(hDlg, IDC_COLOR_DEFAULT);
        CDialogScript::Press(hDlg, IDOK);
      });
    SendCommand(ID_OPTIONS_COLORS);
    EXPECT_TRUE(script.Finished());
    EXPECT_GT(fBlueAtOnce, 0.5);
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  const std::vector<uint8_t> bytes = ReadBytes(SchemesPath());
  const std::vector<uint8_t> head = {0x01, 0x00, 0x04, 'B',  'l',  'u', 'e',
                                     0x08, 0x00, 0x00, 0x00, 0xFF, 0x00};
  // 9 bytes come before the colours and 8 colours of 4 bytes follow, 41 in all. This must stop the
  // test on a mismatch, because the comparison below reads 13 bytes from the file's content.
  ASSERT_EQ(bytes.size(), 9u + 32u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));

  Restart();
  ASSERT_EQ(Frame()->GetWaveCharts().size(), 1u);
  // Still black after the restart: the scheme was kept in the file, but the colours in use were
  // the defaults when the dialog closed.
  EXPECT_GT(Share(0x000000), 0.5);
  CDialogScript script;
  script.Then(IDD_COLORS, [&](HWND hDlg) {
    Choose(hDlg, 0);
    CDialogScript::Press(hDlg, IDOK);
  });
  SendCommand(ID_OPTIONS_COLORS);
  EXPECT_TRUE(script.Finished());
  EXPECT_GT(Share(0x0000FF), 0.5);
  // Choosing a scheme and pressing OK leaves the file the same byte for byte.
  EXPECT_EQ(ReadBytes(SchemesPath()), bytes);

  // Cancel takes back the colours the dialog opened with.
  double fRed = 0;
  // The charts are blue from the scheme chosen above, so Cancel has to bring back blue, not the
  // defaults.
  CDialogScript cancel;
  cancel.Then(IDD_COLORS, [&](HWND hDlg) {
    CDialogScript::Press(hDlg, 1202);
    OrvaRunUntilIdle();
    fRed = Share(0xFF0000);
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  SendCommand(ID_OPTIONS_COLORS);
  EXPECT_TRUE(cancel.Finished());
  EXPECT_GT(fRed, 0.5);
  EXPECT_GT(Share(0x0000FF), 0.5);
}

TEST_F(ColorsTest, DamagedSchemeFileIsRefusedAndKeptAsBackup)
{
  // Counts and lengths that run past the end of the file, and a file with bytes after its last array.
  const std::vector<std::vector<uint8_t>> damaged = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
    {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'x'},
    {0x01, 0x00, 0x01, 'A', 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40, 0, 0, 0, 0},
    {0x00, 0x00, 0x00},
  };
  WriteWav(Path("a.wav"), 1, 3000);
  ASSERT_TRUE(Start({Path("a.wav")}));
  StartFromDefaults();
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<CColorScheme> schemes;
    EXPECT_FALSE(ParseColorSchemes(damaged[i].data(), damaged[i].size(), schemes));
    // A refused file must not hand over the schemes read before the damage was met.
    EXPECT_TRUE(schemes.empty());
  }
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the dialog reads it.
  std::ofstream(SchemesPath(), std::ios::binary)
    .write(reinterpret_cast<const char*>(damaged[0].data()), std::streamsize(damaged[0].size()));
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_COLORS, [&](HWND hDlg) {
    EXPECT_EQ(::SendDlgItemMessageA(hDlg, IDC_COLOR_SCHEMES, CB_GETCOUNT, 0, 0), 0);
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  SendCommand(ID_OPTIONS_COLORS);
  EXPECT_TRUE(script.Finished());
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "The color scheme file " + SchemesPath() +
                                " is damaged: its schemes are not used. It is kept as " + SchemesPath() +
                                ".bak.");
  EXPECT_EQ(ReadBytes(SchemesPath() + ".bak"), damaged[0]);
  // The damaged file was moved, not copied: its old name is free, and the full-disk part below
  // starts without a scheme file.
  EXPECT_FALSE(std::filesystem::exists(SchemesPath()));
  EXPECT_GT(Share(0x000000), 0.5);

  // OK on a full disk says so and leaves the old file as it was.
  {
    // The fault lasts only for this block, so the checks after it read the disk normally.
    CFileFaults faults(CFileFaults::FullDisk("orvawin.clr", 0));
    CDialogScript full;
    full.Then(IDD_COLORS, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_COLOR_ADD); })
      .Then(IDD_ADD_PRESET,
            [](HWND hName) {
              CDialogScript::SetText(hName, IDC_PRESET_NAME, "New");
              CDialogScript::Press(hName, IDOK);
            })
      .Then(IDD_COLORS, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    SendCommand(ID_OPTIONS_COLORS);
    EXPECT_TRUE(full.Finished());
  }
  // The box list is shared by both parts of the test: one for the damaged file, one for the full
  // disk.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.LastText(), "Disk full.\n" + SchemesPath());
  EXPECT_EQ(ReadBytes(SchemesPath() + ".bak"), damaged[0]);
  // The failed save leaves no partial file under the scheme file's name.
  EXPECT_FALSE(std::filesystem::exists(SchemesPath()));
}

TEST_F(ColorsTest, AddingOrRenamingToATakenNameIsRefused)
{
  ASSERT_TRUE(Start());
  COrvaMessageBoxScript boxes;
  auto name = [](int nTemplate, const char* text) {
    // Captures by value, because the returned step runs after this call has ended and its
    // parameters are gone.
    return [=](HWND hName) {
      // The rename dialog opens with the current name filled in; the add dialog is not checked for
      // that.
      if (nTemplate == IDD_RENAME_PRESET) {
        EXPECT_EQ(CDialogScript::GetText(hName, IDC_PRESET_NAME), text);
      }
      CDialogScript::SetText(hName, IDC_PRESET_NAME, text);
      CDialogScript::Press(hName, IDOK);
    };
  };
  // Starts at a count no list can have, so a last step that never ran cannot pass for a result.
  int nCount = -1;
  CDialogScript script;
  script.Then(IDD_COLORS, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_COLOR_ADD); })
    .Then(IDD_ADD_PRESET, name(IDD_ADD_PRESET, "Dark"))
    .Then(IDD_COLORS, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_COLOR_ADD); })
    .Then(IDD_ADD_PRESET, name(IDD_ADD_PRESET, "Dark"))
    .Then(IDD_COLORS, [](HWND hDlg) { CDialogScript::Press(hDlg, IDC_COLOR_RENAME); })
    .Then(IDD_RENAME_PRESET, name(IDD_RENAME_PRESET, "Dark"))
    .Then(IDD_COLORS, [&](HWND hDlg) {
      nCount = int(::SendDlgItemMessageA(hDlg, IDC_COLOR_SCHEMES, CB_GETCOUNT, 0, 0));
      CDialogScript::Press(hDlg, IDCANCEL);
    });
  SendCommand(ID_OPTIONS_COLORS);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(nCount, 1);
  // The first Add of "Dark" is silent. The second Add and the rename give one box each, so even a
  // scheme's own unchanged name counts as taken.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  for (const auto& box : boxes.Boxes())
    EXPECT_EQ(box.text, "The preset with this name already exists. Please enter a different name.");
}
