// The audition dialog base: Play result plays exactly the stretch the processor makes, made once per
// record and kept only when the run succeeded; OK leaves the record for the next dialog.
#include "ProcessingTestSupport.h"

#include "core/ProcessRunner.h"
#include "dialogs/previews/AuditionDlg.h"
#include "platform/backends/AudioBackend.h"
#include "processors/FilterParams.h"
#include "processors/FilterSoundProcessor.h"

#include <algorithm>
#include <cmath>

void OrvaRegisterResources_process();

namespace {

enum { IDD_PREVIEW_TEST = 32601 };

int g_nProcessors = 0;
BOOL g_bNoProcessor = FALSE;
CSoundProcessor* StartCountedFilter()
{
  if (g_bNoProcessor) return nullptr;
  ++g_nProcessors;
  return StartFilterProcessor();
}

// A low-pass audition whose cutoff is its only control.
class CLowPassAudition : public CAuditionDlg<CFilterParams> {
 public:
  explicit CLowPassAudition(CWaveWnd* pSource) : CAuditionDlg(IDD_PREVIEW_TEST, pSource, StartCountedFilter)
  {
  }
  void ReadControls(CFilterParams& params) override
  {
    params.m_nKind = 1;
    params.m_block.single.fCutoff = m_fCutoff;
  }
  float m_fCutoff = 500.0f;
};

}  // namespace

TEST_F(ProcessingTest, AuditionPlaysTheProcessedStretchAndKeepsOnlyASucceededRun)
{
  OrvaRegisterResources_process();
  const std::string source = Path("take.wav"), played = Path("played.wav");
  const std::string stretch = Path("stretch.wav"), reference = Path("reference.wav");
  auto sample = [](int f, int c) {
    return int(8000 * std::sin(f * (0.05 + 0.3 * c)) + 6000 * std::sin(f * 1.9));
  };
  WriteWav(source, 2, 16, 22050, 44100, sample);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  pWave->SetCursor(20000, CursorMove::redraw);
  Frame()->m_bOnLineTuning = FALSE;
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:fast:" + played).c_str()));
  g_nProcessors = 0;

  // The stretch of 0.5 s around the cursor (frames 14488..25512) through the filter on its own.
  WriteWav(stretch, 2, 16, 22050, 11025, [&](int f, int c) { return sample(f + 14488, c); });
  CFilterParams record;
  record.m_block.single.fCutoff = 500.0f;
  ASSERT_EQ(
    RunProcessorFileToFile(StartFilterProcessor(), &record, stretch.c_str(), reference.c_str(), nullptr), 0);

  CLowPassAudition dialog(pWave);
  COrvaMessageBoxScript boxes;
  CDialogScript script;
  script.Then(IDD_PREVIEW_TEST, [&](HWND hDlg) {
    // What the device was given by the last play (the file device appends the plays).
    size_t nPlayed = 0;
    auto lastPlay = [&] {
      std::vector<uint8_t> data = DataOf(played);
      std::vector<uint8_t> last(data.begin() + std::min(nPlayed, data.size()), data.end());
      nPlayed = data.size();
      return last;
    };
    CDialogScript::SetText(hDlg, IDC_AUDITION_SECONDS, "0.5");
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_EQ(lastPlay(), DataOf(reference));
    EXPECT_NE(DataOf(reference), DataOf(stretch));
    // Unchanged: played again without processing.
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_EQ(g_nProcessors, 1);
    EXPECT_EQ(lastPlay(), DataOf(reference));
    // A run that fails leaves nothing to play and is made again next time.
    dialog.m_fCutoff = 800.0f;
    g_bNoProcessor = TRUE;
    Click(hDlg, IDC_PLAY_RESULT);
    g_bNoProcessor = FALSE;
    EXPECT_FALSE(dialog.IsProcessed());
    EXPECT_TRUE(lastPlay().empty());
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_TRUE(dialog.IsProcessed());
    EXPECT_EQ(g_nProcessors, 2);
    EXPECT_EQ(lastPlay().size(), size_t(11025 * 4));
    dialog.m_fCutoff = 900.0f;
    CDialogScript::Press(hDlg, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(script.Finished());
  OrvaSetAudioBackend(nullptr);
  // The accepted record is where the next dialog starts.
  EXPECT_EQ(CAuditionDlg<CFilterParams>::Defaults().m_block.single.fCutoff, 900.0f);
}

TEST_F(ProcessingTest, OnLineAuditionSwitchesBetweenSourceAndResultWhilePlaying)
{
  OrvaRegisterResources_process();
  const std::string source = Path("take.wav"), played = Path("played.wav");
  WriteWav(source, 2, 44100);
  CWaveWnd* pWave = StartOn(source);
  ASSERT_NE(pWave, nullptr);
  Frame()->m_bOnLineTuning = TRUE;
  OrvaSetAudioBackend(OrvaCreateAudioBackend(("file:" + played).c_str()));

  CLowPassAudition dialog(pWave);
  CDialogScript script;
  script.Then(IDD_PREVIEW_TEST, [&](HWND hDlg) {
    auto text = [hDlg](int nID) { return CDialogScript::GetText(hDlg, nID); };
    auto enabled = [hDlg](int nID) { return bool(::IsWindowEnabled(::GetDlgItem(hDlg, nID))); };
    Click(hDlg, IDC_PLAY_RESULT);
    ASSERT_TRUE(dialog.IsRunning());
    EXPECT_TRUE(enabled(IDC_PLAY_SOURCE));
    // The other button switches the running preview to the source and back, without stopping it.
    Click(hDlg, IDC_PLAY_SOURCE);
    EXPECT_TRUE(dialog.IsRunning());
    EXPECT_TRUE(dialog.IsHearingSource());
    EXPECT_EQ(text(IDC_PLAY_SOURCE), "#@Stop");
    EXPECT_EQ(text(IDC_PLAY_RESULT), "#@Play res&ult");
    EXPECT_TRUE(enabled(IDC_PLAY_RESULT));
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_TRUE(dialog.IsRunning());
    EXPECT_FALSE(dialog.IsHearingSource());
    EXPECT_EQ(text(IDC_PLAY_RESULT), "#@Stop");
    EXPECT_EQ(text(IDC_PLAY_SOURCE), "#@Play &source");
    // The playing side's button stops it.
    Click(hDlg, IDC_PLAY_RESULT);
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_EQ(text(IDC_PLAY_RESULT), "#@Play res&ult");
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(script.Finished());
  OrvaSetAudioBackend(nullptr);
}
