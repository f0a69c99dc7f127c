// Runs from a registered file, chosen from the menus with another file open: the result gets the
// next name of the tree, its information file and its entry.
#include "ProgramTestSupport.h"

#include "dialogs/restore/DeClickDlg.h"
#include "filerecords/InfoFile.h"
#include "filerecords/LeBytes.h"
#include "filerecords/SoundFileManager.h"
#include "platform/user/MessageBox.h"

using namespace program_test;

namespace {

const int kLowPassDialog = 154;
const int kHighPassDialog = 162;

class RegisteredRunsTest : public ProgramTest {
 protected:
  // A registered root TAPE__00.WAV with its tree beside it.
  void MakeRoot(const std::string& tree = "TAPE", int nChannels = 1)
  {
    const std::string wave = Path((tree + "__00.WAV").c_str());
    WriteWav(wave, nChannels, 16, 22050, 20000, [](int f, int) { return (f * 37) % 4000 - 2000; });
    CInfoFile info;
    info.SetI16(INFO_ROOT, 1);
    info.InitFromWave(wave.c_str());
    info.SetText(INFO_CONTENTS, "Concert");
    ASSERT_TRUE(info.Write(Path((tree + "__00.INF").c_str()).c_str()));
    CSoundFileManager manager;
    ASSERT_EQ(manager.Open(GetSfmPath(wave.c_str())), TreeOpenResult::Ok);
    manager.Close();
  }
  // A filter of the Toolbox from the active window, OK in its dialog.
  void Filter(UINT nCommand, int nDialog)
  {
    COrvaMessageBoxScript boxes;
    CDialogScript script;
    script.Then(nDialog, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    EXPECT_EQ(ChooseCommand(nCommand, FALSE, FALSE) & MF_GRAYED, 0);
    Pump();
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.LastText();
  }
  std::vector<int> LocalKinds(const std::string& wave)
  {
    CInfoFile info;
    std::vector<int> kinds;
    if (info.Read(Path(wave.c_str()).c_str()) != InfoReadResult::Ok) return {-1};
    for (int i = 0; i < info.GetLocalKindCount(); ++i) kinds.push_back(info.GetLocalKind(i));
    return kinds;
  }
};

// Block runs from the root: the first makes TAPE__01 a copy named "Duplicate" whose local kinds
// hold the filter; later block runs into it add their kind once each.
TEST_F(RegisteredRunsTest, BlockRunsIntoANewResultListTheirKindsOnce)
{
  StartEmpty();
  MakeRoot();
  WriteWav(Path("OTHER.WAV"), 2, 20000);
  CWaveWnd* pRoot = Open(Path("TAPE__00.WAV"));
  CWaveWnd* pOther = Open(Path("OTHER.WAV"));
  ASSERT_TRUE(pRoot && pOther);
  ASSERT_TRUE(pRoot->IsRegistered());
  ChooseCommand(ID_WINDOW_TILE_ROWS);
  ClickCaption(pRoot);
  DragBlock(pRoot);
  ASSERT_TRUE(pRoot->HasBlock());
  const uint64_t root = HashOf(Path("TAPE__00.WAV")), other = HashOf(Path("OTHER.WAV"));

  const int nStart = pRoot->GetBlockStart(), nEnd = pRoot->GetBlockEnd();
  Filter(ID_TOOLBOX_LOWPASS, kLowPassDialog);
  ASSERT_TRUE(std::filesystem::exists(Path("TAPE__01.WAV")));
  // A copy of the root, filtered in the block only.
  const std::vector<uint8_t> source = DataOf(Path("TAPE__00.WAV")), copy = DataOf(Path("TAPE__01.WAV"));
  ASSERT_EQ(copy.size(), source.size());
  auto same = [&](int a, int b) { return std::equal(&source[2 * a], &source[2 * b], &copy[2 * a]); };
  EXPECT_TRUE(same(0, nStart));
  EXPECT_FALSE(same(nStart, nEnd));
  EXPECT_TRUE(same(nEnd + 1, 20000));
  CInfoFile result;
  ASSERT_EQ(result.Read(Path("TAPE__01.INF").c_str()), InfoReadResult::Ok);
  EXPECT_FALSE(result.IsRoot());
  EXPECT_EQ(result.GetProcessType(), HISTORY_DUPLICATE);
  EXPECT_STREQ(result.GetText(INFO_SOURCE), Path("TAPE__00.WAV").c_str());
  EXPECT_STREQ(result.GetText(INFO_CONTENTS), "Concert");
  EXPECT_EQ(result.GetI32(INFO_LENGTH), 20000);
  EXPECT_EQ(LocalKinds("TAPE__01.INF"), std::vector<int>{HISTORY_LOWPASS});
  auto* pResult = dynamic_cast<CWaveWnd*>(Frame()->FindChildByPath(Path("TAPE__01.WAV").c_str()));
  ASSERT_NE(pResult, nullptr);
  EXPECT_TRUE(pResult->IsRegistered());

  // The result stays the destination: further block runs from the root go into it.
  ClickCaption(pRoot);
  Filter(ID_TOOLBOX_HIGHPASS, kHighPassDialog);
  ClickCaption(pRoot);
  Filter(ID_TOOLBOX_LOWPASS, kLowPassDialog);
  EXPECT_EQ(LocalKinds("TAPE__01.INF"), (std::vector<int>{HISTORY_LOWPASS, HISTORY_HIGHPASS}));
  EXPECT_FALSE(std::filesystem::exists(Path("TAPE__02.WAV")));

  std::ifstream in(Path("TAPE__.SFM"), std::ios::binary);
  std::vector<uint8_t> t((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(t.size(), 1258u);
  EXPECT_EQ(LeI16(&t[256]), 1);  // the highest entry
  struct {
    int children, parent, used;
  } expected[] = {{1, -1, 1}, {0, 0, 1}, {0, -1, 0}};
  for (int k = 0; k < 3; ++k) {
    const uint8_t* e = &t[258 + 10 * k];
    EXPECT_EQ(LeI16(e), expected[k].children) << k;
    EXPECT_EQ(LeI16(e + 2), expected[k].parent) << k;
    EXPECT_EQ(LeI16(e + 6), expected[k].used) << k;
  }
  EXPECT_EQ(HashOf(Path("TAPE__00.WAV")), root);
  EXPECT_EQ(HashOf(Path("OTHER.WAV")), other);
}

// A whole-file DeClick from a registered root, mono and stereo, music and speech: the result's
// information file holds the DeClick record, its mode bits by channels and content, the settings
// the dialog took and the interventions the box reported.
TEST_F(RegisteredRunsTest, DeClickRecordsItsModeSettingsAndInterventions)
{
  StartEmpty();
  WriteWav(Path("OTHER.WAV"), 2, 20000);
  ASSERT_TRUE(Open(Path("OTHER.WAV")));
  const uint64_t other = HashOf(Path("OTHER.WAV"));
  struct Case {
    const char* tree;
    int nChannels;
    int nContent;  // the radio chosen
    int nFlags;
  };
  for (const Case& c : {Case{"MONO", 1, 2101, 0x21}, Case{"TALK", 1, 2102, 0x41}, Case{"PAIR", 2, 2101, 0x24},
                        Case{"DUET", 2, 2102, 0x44}}) {
    SCOPED_TRACE(c.tree);
    MakeRoot(c.tree, c.nChannels);
    const std::string root = Path((std::string(c.tree) + "__00.WAV").c_str());
    CWaveWnd* pRoot = Open(root);
    ASSERT_TRUE(pRoot && pRoot->IsRegistered());
    ClickToggle(pRoot, IDC_SOURCE_TOGGLE);
    const uint64_t hash = HashOf(root);
    COrvaMessageBoxScript boxes;
    boxes.Answer(IDOK);
    CDialogScript script;
    script.Then(IDD_DECLICK, [&](HWND h) { CDialogScript::Press(h, c.nContent); })
      .Then(IDD_DECLICK, [&](HWND h) {
        CDialogScript::SetText(h, 104, "40");
        CDialogScript::Press(h, IDOK);
      });
    EXPECT_EQ(ChooseCommand(40048, FALSE, FALSE) & MF_GRAYED, 0);
    Pump();
    ASSERT_TRUE(script.Finished()) << script.Done();
    const std::string report = boxes.LastText();
    const size_t at = report.rfind("Number of interventions: ");
    ASSERT_NE(at, std::string::npos) << report;

    CInfoFile info;
    ASSERT_EQ(info.Read(Path((std::string(c.tree) + "__01.INF").c_str()).c_str()), InfoReadResult::Ok);
    EXPECT_EQ(info.GetProcessType(), 21);
    const BYTE* r = info.GetProcessBlob();
    const CDeClickParams& p = Frame()->GetDeClickParams();
    EXPECT_EQ(LeI16(r), c.nFlags);
    EXPECT_EQ(LeF32(r + 2), p.m_fSmoothing);
    EXPECT_EQ(LeF32(r + 6), p.m_fPostFilterThreshold);
    EXPECT_EQ(LeF32(r + 10), p.m_fThreshold);
    EXPECT_EQ(LeI16(r + 14), 0);
    EXPECT_EQ(LeI32(r + 16), std::atoi(report.c_str() + at + 25));
    EXPECT_FLOAT_EQ(LeF32(r + 24), -0.005f);
    EXPECT_FLOAT_EQ(LeF32(r + 28), 0.0005f);
    EXPECT_EQ(LeI16(r + 36), p.m_bDetectionOff);
    EXPECT_EQ(LeI16(r + 42), 40);
    EXPECT_EQ(HashOf(root), hash);
    // The next tree's run takes no destination of this one.
    auto* pResult = dynamic_cast<CWaveWnd*>(
      Frame()->FindChildByPath(Path((std::string(c.tree) + "__01.WAV").c_str()).c_str()));
    ASSERT_TRUE(pResult && Frame()->GetDestinationWnd() == pResult);
    ClickToggle(pResult, IDC_DESTINATION_TOGGLE);
    ASSERT_EQ(Frame()->GetDestinationWnd(), nullptr);
  }
  EXPECT_EQ(HashOf(Path("OTHER.WAV")), other);
}

}  // namespace
