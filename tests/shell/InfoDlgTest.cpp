// The information dialog of a record: the facts of the sound file, where a result came from and how
// it was made; OK (1053) stores the texts the record's kind allows, Cancel stores nothing.
#include "ShellTestSupport.h"

#include "filerecords/InfoDlg.h"
#include "filerecords/InfoFile.h"
#include "tests/support/DialogScript.h"

#include <map>
#include <memory>

TEST_F(ShellTest, InfoDialogShowsTheRecordAndStoresItsTexts)
{
  WriteWav(Path("TAPE_01.wav"), 2, 22050 * 3 / 2);  // 1.5 seconds of 16-bit stereo
  WriteWav(Path("empty.wav"), 1, 0);
  ASSERT_TRUE(Start());
  CInfoFile result;
  result.InitFromWave(Path("TAPE_01.wav").c_str());
  result.SetText(INFO_SOURCE, "/music/TAPE.WAV");
  result.SetI16(INFO_SOURCE_ROOT, 1);
  std::unique_ptr<CHistoryItem> pReverse(CHistoryItem::Create(HISTORY_REVERSE));
  result.SetProcess(HISTORY_REVERSE, pReverse.get());
  result.SetText(INFO_COMMENTS, "old");
  result.SetText(INFO_CONTENTS, "kept");

  std::map<int, std::string> shown;
  CDialogScript script;
  script.Then(IDD_INFO_RESULT, [&](HWND hDlg) {
    for (int id : {1038, 1000, 1004, 1001, 1002, 1003, 1005, 102, 120, 123})
      shown[id] = CDialogScript::GetText(hDlg, id);
    CDialogScript::SetText(hDlg, 107, "new comments");
    CDialogScript::SetText(hDlg, 108, "changed");  // not stored for a result
    CDialogScript::Press(hDlg, IDC_INFO_OK);
  });
  result.ShowDialog(Frame());
  ASSERT_TRUE(script.Finished());
  EXPECT_EQ(shown[1038], Path("TAPE_01.wav"));
  EXPECT_EQ(shown[1000], "WAVE");
  EXPECT_EQ(shown[1004], std::to_string(44 + 22050 * 3 / 2 * 4) + " bytes");
  EXPECT_EQ(shown[1001], "22050 Hz");
  EXPECT_EQ(shown[1002], "stereo");
  EXPECT_EQ(shown[1003], "16 bits per sample");
  EXPECT_EQ(shown[1005], " 1 sec");
  EXPECT_EQ(shown[102], "/music/TAPE.WAV (root)");
  EXPECT_EQ(shown[120], "Reverse");
  EXPECT_EQ(std::string(result.GetText(INFO_COMMENTS)), "new comments");
  EXPECT_EQ(std::string(result.GetText(INFO_CONTENTS)), "kept");

  // A root record of a file without samples: "(void)"; its texts are stored within their sizes; Cancel
  // stores nothing.
  CInfoFile root;
  root.InitFromWave(Path("empty.wav").c_str());
  root.SetI16(INFO_ROOT, 1);
  CDialogScript rootScript;
  rootScript
    .Then(IDD_INFO_ROOT,
          [&](HWND hDlg) {
            shown.clear();
            for (int id : {1001, 1002, 1003, 1005, 102, 120}) shown[id] = CDialogScript::GetText(hDlg, id);
            CDialogScript::SetText(hDlg, 108, std::string(70, 'c'));
            CDialogScript::SetText(hDlg, 106, "card");
            CDialogScript::Press(hDlg, IDC_INFO_OK);
          })
    .Then(IDD_INFO_ROOT, [&](HWND hDlg) {
      CDialogScript::SetText(hDlg, 106, "other card");
      CDialogScript::Press(hDlg, IDCANCEL);
    });
  root.ShowDialog(Frame());
  root.ShowDialog(Frame());
  ASSERT_TRUE(rootScript.Finished());
  for (int id : {1001, 1002, 1003}) EXPECT_EQ(shown[id], "(void)") << id;
  EXPECT_EQ(shown[1005], "1 sec");
  EXPECT_EQ(shown[102], "Root file");
  EXPECT_EQ(shown[120], "OrvaPro 98");
  EXPECT_EQ(std::string(root.GetText(INFO_CONTENTS)), std::string(63, 'c'));
  EXPECT_EQ(std::string(root.GetText(INFO_SOUNDCARD)), "card");
}
