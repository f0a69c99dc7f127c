// Toolbox > Filter from the dialogs: each filter's command over the whole file or the selection gives
// the filter run over the samples; the audition plays exactly the filtered stretch from its first
// frame; key F opens the last filter again with its settings; a registered result enters its record,
// and Cancel registers nothing.
#include "FilterTestSupport.h"
#include "ProcessingTestSupport.h"

#include "dialogs/filters/FilterCommands.h"
#include "platform/backends/AudioBackend.h"

#include <filesystem>

namespace {

struct FilterCase {
  UINT nCommand;
  int nType;
  UINT nTemplate;
  int nLowerEdit, nHigherEdit, nCombo;  // 0: none
  FilterSettings s;
  BOOL bSelection;
};

const FilterCase kCases[] = {
  {40013, FILTER_LOWPASS, 154, 103, 0, 1031, {1500.0f, 0.0f, 1, 0}, FALSE},
  {40016, FILTER_HIGHPASS, 162, 103, 0, 1031, {400.0f, 0.0f, 0, 1}, TRUE},
  {40018, FILTER_BANDPASS, 159, 103, 1034, 1031, {300.0f, 3000.0f, 2, 1}, FALSE},
  {40052, FILTER_BANDSTOP, 11049, 1096, 1097, 1098, {500.0f, 2000.0f, 0, 0}, TRUE},
};

// Types the case's settings into its dialog.
void Fill(HWND hDlg, const FilterCase& c)
{
  CDialogScript::SetText(hDlg, c.nLowerEdit, std::to_string(int(c.s.fFrequency)));
  if (c.nHigherEdit) CDialogScript::SetText(hDlg, c.nHigherEdit, std::to_string(int(c.s.fHigher)));
  ::SendDlgItemMessageA(hDlg, c.nCombo, CB_SETCURSEL, c.s.nAttenuation, 0);
  ::CheckDlgButton(hDlg, 1113, c.s.nLinearPhase ? BST_CHECKED : BST_UNCHECKED);
}

const WAVEFORMATEX kStereo = {WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};

}  // namespace

class FilterCommandsTest : public ProcessingTest {
 protected:
  // A stereo file of nFrames in its own folder, the source of the program (started with the first).
  CWaveWnd* OpenSource(const std::string& name, int nFrames)
  {
    std::filesystem::create_directories(Path(name.c_str()));
    const std::string path = Path((name + "/take.wav").c_str());
    WriteWav(path, 2, 16, 44100, nFrames, [](int f, int c) { return Sample(f, c, 16); });
    if (!m_bStarted) {
      m_bStarted = TRUE;
      return StartOn(path);
    }
    auto* pWave = dynamic_cast<CWaveWnd*>(Frame()->OpenFile(path.c_str(), FALSE));
    if (pWave) {
      Frame()->SetDestinationWnd(nullptr);
      Frame()->SetSourceWnd(pWave);
    }
    return pWave;
  }
  BOOL m_bStarted = FALSE;
};

TEST_F(FilterCommandsTest, EachFilterFromItsDialogFiltersTheFileOrTheSelection)
{
  const int kFrames = 3 * 8192 + 5, a = 3000, e = 17000;
  COrvaMessageBoxScript boxes;
  int n = 0;
  for (const FilterCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "command " << c.nCommand);
    CWaveWnd* pWave = OpenSource("c" + std::to_string(n++), kFrames);
    ASSERT_NE(pWave, nullptr);
    // Windows share their blocks: the earlier file's selection is taken away.
    if (c.bSelection)
      pWave->SetBlock(a, e, Redraw::no);
    else
      pWave->ClearBlock();
    CDialogScript script;
    script.Then(c.nTemplate, [&](HWND hDlg) {
      Fill(hDlg, c);
      CDialogScript::Press(hDlg, IDOK);
    });
    Command(c.nCommand);
    ASSERT_TRUE(script.Finished());
    const std::string source = (LPCSTR)pWave->GetPathName(), output = (LPCSTR)Frame()->m_strDefaultWaveName;
    ASSERT_NE(source, output);
    const std::vector<uint8_t> in = DataOf(source), out = DataOf(output);
    ASSERT_EQ(in.size(), out.size());
    const int nFirst = c.bSelection ? a : 0, nLast = c.bSelection ? e : kFrames - 1;
    const int nRead = c.bSelection ? nFirst - 100 : 0;
    const int nReadEnd = c.bSelection && c.s.nLinearPhase ? nLast + 100 : nLast;
    EXPECT_TRUE(std::vector<uint8_t>(out.begin() + 4 * nFirst, out.begin() + 4 * (nLast + 1)) ==
                Filtered(in, kStereo, c.nType, c.s, nRead, nReadEnd, nFirst, nLast));
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 4 * nFirst, in.begin()));
    EXPECT_TRUE(std::equal(out.begin() + 4 * (nLast + 1), out.end(), in.begin() + 4 * (nLast + 1)));
    EXPECT_TRUE(LastFilterSettings(c.nType) == c.s);
    EXPECT_EQ(GetLastFilterCommand(), c.nCommand);
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(FilterCommandsTest, AuditionPlaysTheFilteredStretchFromItsFirstFrameAndCancelRegistersNothing)
{
  const int kFrames = 44100 * 2;
  const std::string played = Path("played.wav");
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
  size_t nPlayed = 0;
  auto lastPlay = [&] {
    std::vector<uint8_t> data = DataOf(played);
    std::vector<uint8_t> last(data.begin() + std::min(nPlayed, data.size()), data.end());
    nPlayed = data.size();
    return last;
  };
  int n = 0;
  for (const FilterCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "command " << c.nCommand);
    CWaveWnd* pWave = OpenSource("a" + std::to_string(n++), kFrames);
    ASSERT_NE(pWave, nullptr);
    Frame()->m_bOnLineTuning = FALSE;
    pWave->SetCursor(60000, CursorMove::redraw);
    const std::vector<uint8_t> in = DataOf((LPCSTR)pWave->GetPathName());
    CDialogScript script;
    script.Then(c.nTemplate, [&](HWND hDlg) {
      Fill(hDlg, c);
      CDialogScript::SetText(hDlg, 1122, "0.5");
      if (c.nCommand == 40013) {
        OrvaRunUntilIdle();
        OrvaSaveScreen((::testing::TempDir() + "filters-lowpass.png").c_str());
      }
      Click(hDlg, 1349);
      // 0.5 s at the cursor: 60000 - 11025 .. 60000 + 11025, the end cut at the file's end.
      const int nStart = 60000 - 11025, nEnd = std::min(nStart + 22050, kFrames - 1);
      EXPECT_TRUE(lastPlay() == Filtered(in, kStereo, c.nType, c.s, nStart, nEnd, nStart, nEnd));
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    Command(c.nCommand);
    ASSERT_TRUE(script.Finished());
    // Cancel after an audition: nothing written, the auditioned settings kept as the last used.
    EXPECT_FALSE(std::filesystem::exists((LPCSTR)Frame()->m_strDefaultWaveName));
    EXPECT_TRUE(LastFilterSettings(c.nType) == c.s);
  }
  OrvaSetAudioBackend(nullptr);
}

TEST_F(FilterCommandsTest, KeyFRepeatsTheLastFilterAndCancelRegistersNothing)
{
  const std::string source = Path("TAPE__00.WAV");
  WriteWav(source, 2, 16, 44100, 3 * 8192 + 5, [](int f, int c) { return Sample(f, c, 16); });
  Register(source);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  COrvaMessageBoxScript boxes;
  {
    CDialogScript script;
    script.Then(154, [](HWND hDlg) {
      CDialogScript::SetText(hDlg, 103, "1234.5");
      ::SendDlgItemMessageA(hDlg, 1031, CB_SETCURSEL, 1, 0);
      ::CheckDlgButton(hDlg, 1113, BST_CHECKED);
      CDialogScript::Press(hDlg, IDOK);
    });
    Command(40013);
    ASSERT_TRUE(script.Finished());
  }
  // The result's record: kind 5 with 1234.5 Hz, 40 dB/oct and linear phase, over the whole file.
  CInfoFile info;
  CString strInfo;
  MakeInfoFileName(Path("TAPE__01.WAV").c_str(), strInfo);
  ASSERT_EQ(info.Read(strInfo), InfoReadResult::Ok);
  EXPECT_EQ(info.GetProcessType(), HISTORY_LOWPASS);
  FilterHistoryRecord record;
  std::memcpy(&record, info.GetProcessBlob(), sizeof record);
  EXPECT_EQ(record.fFrequency, 1234.5f);
  EXPECT_EQ(record.nValue, 40);
  EXPECT_EQ(record.nLinearPhase, 1);

  // F: the low-pass dialog again with those settings; Cancel there registers nothing.
  Frame()->MDIActivate(pWave);
  Frame()->SetDestinationWnd(nullptr);
  {
    CDialogScript script;
    script.Then(154, [](HWND hDlg) {
      EXPECT_EQ(CDialogScript::GetText(hDlg, 103), "1234.5");
      EXPECT_EQ(::SendDlgItemMessageA(hDlg, 1031, CB_GETCURSEL, 0, 0), 1);
      EXPECT_EQ(::IsDlgButtonChecked(hDlg, 1113), BST_CHECKED);
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    Key('F');
    ASSERT_TRUE(script.Finished());
  }
  auto used = [&](int nEntry) {
    CSoundFileManager tree;
    EXPECT_EQ(tree.Open(GetSfmPath(source.c_str())), TreeOpenResult::Ok);
    const BOOL bUsed = tree.GetEntry(nEntry).bUsed;
    tree.Close();
    return bUsed;
  };
  EXPECT_TRUE(used(1));
  EXPECT_FALSE(used(2));
  EXPECT_FALSE(std::filesystem::exists(Path("TAPE__02.WAV")));
  // F and OK: the next result is entered.
  {
    CDialogScript script;
    script.Then(154, [](HWND hDlg) { CDialogScript::Press(hDlg, IDOK); });
    Key('F');
    ASSERT_TRUE(script.Finished());
  }
  EXPECT_TRUE(std::filesystem::exists(Path("TAPE__02.WAV")));
  EXPECT_TRUE(used(2));
}

// Each filter dialog opens centred on its source window (the second of two, placed away from the
// frame's corner), clear of the frame's menu.
TEST_F(FilterCommandsTest, FilterDialogsOpenCentredOnTheSourceWindow)
{
  ASSERT_NE(OpenSource("first", 4410), nullptr);
  CWaveWnd* pWave = OpenSource("second", 4410);
  ASSERT_NE(pWave, nullptr);
  CWnd* pClient = pWave->GetParent();
  RECT client;
  pClient->GetClientRect(&client);
  pWave->MoveWindow(client.right / 3, client.bottom / 4, client.right / 2, client.bottom / 2);
  OrvaRunUntilIdle();
  RECT source;
  pWave->GetWindowRect(&source);
  std::vector<std::pair<UINT, UINT>> commands;
  for (const FilterCase& c : kCases) commands.push_back({c.nCommand, c.nTemplate});
  commands.push_back({40020, 164});
  for (const auto& [nCommand, nTemplate] : commands) {
    RECT dialog = {};
    CDialogScript script;
    script.Then(int(nTemplate), [&](HWND hDlg) {
      ::GetWindowRect(hDlg, &dialog);
      CDialogScript::Press(hDlg, IDCANCEL);
    });
    Command(nCommand);
    ASSERT_TRUE(script.Finished()) << nCommand;
    EXPECT_NEAR((dialog.left + dialog.right) / 2, (source.left + source.right) / 2, 1) << nCommand;
    EXPECT_NEAR((dialog.top + dialog.bottom) / 2, (source.top + source.bottom) / 2, 1) << nCommand;
  }
}
