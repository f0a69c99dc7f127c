// A new run of the program in the same process begins as a new program does: what the commands
// remembered from the run before is forgotten.
#include "tests/processing/ProcessingTestSupport.h"

#include "dialogs/filters/EqPresetsDlg.h"
#include "dialogs/filters/EqualizerRun.h"
#include "dialogs/toolbox/FadeDlg.h"
#include "dialogs/filters/FilterRun.h"
#include "dialogs/plugins/PlugInRunner.h"
#include "dialogs/conversions/ResampleHistoryItem.h"
#include "dialogs/conversions/RpmParams.h"
#include "dialogs/toolbox/SilenceDetector.h"
#include "dialogs/conversions/TrimLengthDlg.h"
#include "dialogs/toolbox/UnpackDlg.h"
#include "dialogs/toolbox/VerifyCutsDlg.h"
#include "processors/ResamplePages.h"
#include "shell/OrvaEyeDlg.h"
#include "shell/RecordDlg.h"
#include "windows/MarkersDlg.h"

#include <cstring>

namespace {

class NewRunTest : public ProcessingTest {
 protected:
  void StartHere()
  {
    ASSERT_TRUE(Start());
    std::filesystem::current_path(dir);
    Frame()->m_bPromptToRegister = FALSE;
  }
};

std::vector<BYTE> BlobOf(const CHistoryItem& item)
{
  return std::vector<BYTE>(item.GetBlob(), item.GetBlob() + item.GetSize());
}

}  // namespace

// Every remembered choice set away from its start, then a restart: each is back where a new
// program has it.
TEST_F(NewRunTest, ChoicesOfARunDoNotCarryIntoTheNext)
{
  StartHere();
  const std::vector<BYTE> trimStart = BlobOf(*GetTrimDefaults());
  GetUnpackSettings() = {250.0, 2.5};
  GetEqualizerSettings() = {-6, 1};
  LastNotchSettings() = {50.0f, 4.0f, 1};
  LastFilterSettings(FILTER_BANDPASS) = {120.0f, 900.0f, 2, 1};
  g_resampleSettings.Set(8000, 4, 11025, RESAMPLE_MODE_RESAMPLE);
  const BYTE changed[HISTORY_BLOB_SIZE] = {0x11, 0x22, 0x33, 0x44};
  GetTrimDefaults()->Load(changed);
  GetRpmDefaults().m_dInputRpm = 45.0;
  GetFadeSettings(1).nTime = 4321;
  GetVerifyCutsPlayTime() = 9.0;
  g_dPlugInPreviewTime = 1.5;
  CRpmPage::s_dLastInputRpm = 16.0;
  CMarkersDlg::s_nLastAmplitude = 1000;
  CRecordDlg::s_newFormat.nRate = 8000;
  COrvaEyeDlg::s_nLastKey = 'Q';

  Restart();
  EXPECT_EQ(GetUnpackSettings().m_dThreshold, 100.0);
  EXPECT_EQ(GetUnpackSettings().m_dSeparation, 1.0);
  EXPECT_EQ(GetEqualizerSettings().m_nGain, 0);
  EXPECT_EQ(GetEqualizerSettings().m_nLinearPhase, 0);
  EXPECT_EQ(LastNotchSettings().fFrequency, 60.0f);
  EXPECT_EQ(LastNotchSettings().nLinearPhase, 0);
  EXPECT_EQ(LastFilterSettings(FILTER_BANDPASS), (FilterSettings{300.0f, 3000.0f, 0, 0}));
  EXPECT_EQ(g_resampleSettings.GetDestinationRate(), 44100);
  EXPECT_EQ(g_resampleSettings.GetSourceRate(), 22050);
  EXPECT_EQ(BlobOf(*GetTrimDefaults()), trimStart);
  EXPECT_EQ(GetRpmDefaults().m_dInputRpm, CRpmParams().m_dInputRpm);
  EXPECT_EQ(GetFadeSettings(1).nTime, 1000);
  EXPECT_EQ(GetVerifyCutsPlayTime(), 3.0);
  EXPECT_EQ(g_dPlugInPreviewTime, 5.0);
  EXPECT_EQ(CRpmPage::s_dLastInputRpm, 33.33);
  EXPECT_EQ(CMarkersDlg::s_nLastAmplitude, 32768);
  EXPECT_EQ(CRecordDlg::s_newFormat.nRate, 22050);
  EXPECT_EQ(COrvaEyeDlg::s_nLastKey, UINT('F'));
}

// As a user sees it: the Unpack dialog of a new run opens at the first settings, and the
// equalizer reads its presets file again.
TEST_F(NewRunTest, UnpackAndEqualizerPresetsStartAfresh)
{
  const std::string path = Path("album.wav");
  WriteWav(path, 1, 16, 44100, 44100, [](int f, int) { return (f % 200) * 100 - 10000; });
  StartHere();
  GetUnpackSettings() = {250.0, 2.5};
  const CString eql = GetEqPresetsPath();
  EQUALIZERPRESETS& store = GetEqPresetStore();
  store.names = {"Warm"};
  ASSERT_TRUE(SaveEqPresets(eql));
  store = EQUALIZERPRESETS();
  LoadEqPresetsOnce();
  ASSERT_EQ(store.names, std::vector<CString>{"Warm"});
  // The file changes after this run read it.
  store.names = {"Bright"};
  ASSERT_TRUE(SaveEqPresets(eql));
  store.names = {"Warm"};

  Restart();
  std::filesystem::current_path(dir);
  Frame()->SetSourceWnd(dynamic_cast<CWaveWnd*>(Frame()->OpenFile(path.c_str(), FALSE)));
  std::string separation, threshold;
  CDialogScript script;
  script.Then(IDD_UNPACK, [&](HWND hDlg) {
    separation = CDialogScript::GetText(hDlg, 1084);
    threshold = CDialogScript::GetText(hDlg, 1086);
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  Command(40106);
  EXPECT_TRUE(script.Finished()) << script.Done();
  EXPECT_EQ(separation, "1");
  EXPECT_EQ(threshold, "100");
  LoadEqPresetsOnce();
  EXPECT_EQ(GetEqPresetStore().names, std::vector<CString>{"Bright"});
}
