// Toolbox > Sample rate > Change speed: the dialog, its audition and the command.
#include "dialogs/conversions/ChangeSpeedDlg.h"

#include "core/WaveFile.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/ProcessingChoices.h"
#include "dialogs/conversions/ResampleHistoryItem.h"
#include "dialogs/conversions/RateChoice.h"
#include "dialogs/conversions/SampleRateEdits.h"
#include "dialogs/conversions/TrimLengthDlg.h"
#include "platform/afxwin/DataExchange.h"
#include "processors/ResampleParams.h"
#include "processors/ResampleSoundProcessors.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "ui/MessageBoxes.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"

// The caller owns the new item, which holds a default ResampleRecord, or gets null if none could
// be created.
CHistoryItem* NewChangeSpeedRecord()
{
  CHistoryItem* pItem = CHistoryItem::Create(HISTORY_RESAMPLE);
  if (pItem) ResampleRecord().Store(pItem);
  return pItem;
}

// Writing fills the edit whatever the list shows. Reading changes nOtherRate only when "Other" is
// selected, its edit is shown and the value passes the check against the source's rate; otherwise
// the previous value stays.
void ExchangeOtherRate(CDataExchange* pDX, CPreviewProcessDlg* pDlg, int nRateIndex, int& nOtherRate,
                       int nSourceRate)
{
  if (!pDX->m_bSaveAndValidate) {
    pDlg->SetDlgItemInt(IDC_RATE_OTHER, UINT(nOtherRate), TRUE);
    return;
  }
  // The edit is still hidden when "Other" has just been picked, because OnRateList exchanges
  // before it calls ShowOther. Without the second test that first exchange would judge an edit the
  // user has not seen.
  if (nRateIndex != CRateChoice::OTHER_INDEX || !CRateChoice::IsOtherShown(pDlg)) return;
  int nRate = 0;
  if (!CRateChoice::ReadOther(pDlg, nRate) || !CRateChoice::IsAcceptable(nRate, nSourceRate)) {
    // A running audition must not be stopped by a message box, so the edit is marked and the
    // exchange carries on with the old rate.
    if (pDlg->IsRunning()) {
      pDlg->AddActiveItem(IDC_RATE_OTHER);
      return;
    }
    ErrorBoxId(CRateChoice::FREQUENCY_OUT_OF_RANGE);
    pDX->PrepareEditCtrl(IDC_RATE_OTHER);
    // Does not return: as in MFC it throws, which ends the exchange and makes UpdateData report
    // failure.
    pDX->Fail();
  }
  pDlg->RemoveActiveItem(IDC_RATE_OTHER);
  nOtherRate = nRate;
}

CChangeSpeedDlg::CChangeSpeedDlg(CWaveWnd* pSource)
    : CHistoryParamsDlg(IDD_CHANGE_SPEED, pSource, NewChangeSpeedRecord(), NewChangeSpeedRecord())
{
  SetHelpContext(20161);
  m_nSourceRate = int(pSource->GetWaveFile().Header().m_nSamplesPerSec);
  m_strSourceRate.Format("%d", m_nSourceRate);
}

CChangeSpeedDlg::~CChangeSpeedDlg() = default;

BOOL CChangeSpeedDlg::OnInitDialog()
{
  // The rate list needs its items before the base class initialises the dialog, or the index would
  // have nothing to select.
  CRateChoice::Fill(this);
  BOOL bResult = CPreviewProcessDlg::OnInitDialog();
  UpdateOverview(TRUE, TRUE);
  UpdateData(TRUE);
  CRateChoice::ShowOther(this, FALSE);
  return bResult;
}

void CChangeSpeedDlg::DoDataExchange(CDataExchange* pDX)
{
  CPreviewProcessDlg::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_SPEED_SOURCE_RATE, m_strSourceRate);
  DDX_CBIndex(pDX, IDC_RATE_LIST, m_nRateIndex);
  // Relies on the list index read one line earlier.
  ExchangeOtherRate(pDX, this, m_nRateIndex, m_nOtherRate, m_nSourceRate);
}

// A null item makes this a plain check of the controls.
BOOL CChangeSpeedDlg::ReadControls(CHistoryItem* pParams)
{
  if (!UpdateData(TRUE)) return FALSE;
  if (!pParams) return TRUE;
  ResampleRecord record;
  // Loading first keeps the record's other values, such as nQuality, which this dialog has no
  // control for.
  record.Load(pParams);
  record.nDestinationRate = CRateChoice::ChosenRate(m_nRateIndex, m_nOtherRate);
  record.nSourceRate = m_nSourceRate;
  record.Store(pParams);
  return TRUE;
}

void CChangeSpeedDlg::ShowParams(CHistoryItem* pParams)
{
  if (!pParams) return;
  ResampleRecord record;
  record.Load(pParams);
  m_nOtherRate = 44100;
  m_nRateIndex = CRateChoice::IndexOf(record.nDestinationRate);
  // A listed rate leaves the edit at 44100, while an unlisted one is carried into it.
  if (m_nRateIndex == CRateChoice::OTHER_INDEX) m_nOtherRate = record.nDestinationRate;
}

int CChangeSpeedDlg::RunProcess(int nFirst, int nLast)
{
  ResampleRecord record;
  record.Load(m_pApplied.get());
  if (!m_result.Recreate()) return 1;
  // Both ends are inclusive, so the count is nLast + 1 - nFirst: 100 to 199 gives 100 frames. A
  // nonzero result means failure.
  if (CopySampleRangeAny(m_pSource->GetWaveFile(), m_result, nFirst, nLast + 1 - nFirst, 0, FALSE, 0, 100,
                         nullptr))
    return 1;
  // Comes after the copy and alters only the declared rate: samples from a 22050 Hz source
  // declared as 44100 play twice as fast.
  return SetDeclaredRate(m_result, record.nDestinationRate) ? 0 : 1;
}

CProcessParams* CChangeSpeedDlg::MakePreviewParams()
{
  std::unique_ptr<CHistoryItem> pItem(NewChangeSpeedRecord());
  if (!pItem || !ReadControls(pItem.get())) return nullptr;
  ResampleRecord record;
  record.Load(pItem.get());
  auto* pParams = new CTrimLengthParams;
  // The output rate equals the source's, so no rate conversion is asked for; the new rate goes
  // only into m_nDeclaredFreq.
  pParams->m_nOutFreq = m_nSourceRate;
  pParams->m_nFilterOrder = record.nQuality;
  pParams->m_nDeclaredFreq = record.nDestinationRate;
  return pParams;
}

void CChangeSpeedDlg::SetProcessorFactory()
{
  SetFactory(StartTrimLengthProcessor);
}

void CChangeSpeedDlg::EnableRateChoice()
{
  // The new rate cannot be changed while an audition runs.
  for (int nID : {int(IDC_RATE_LIST), int(IDC_RATE_OTHER)})
    if (CWnd* pItem = GetDlgItem(nID)) pItem->EnableWindow(!IsRunning());
}

void CChangeSpeedDlg::OnPlayResult()
{
  // The base class call comes first, as EnableRateChoice asks IsRunning for the resulting state.
  CPreviewProcessDlg::OnPlayResult();
  EnableRateChoice();
}

void CChangeSpeedDlg::OnPlaySource()
{
  CPreviewProcessDlg::OnPlaySource();
  EnableRateChoice();
}

void CChangeSpeedDlg::UpdatePlayButtons()
{
  CPreviewProcessDlg::UpdatePlayButtons();
  EnableRateChoice();
}

void CChangeSpeedDlg::OnRateList()
{
  // Keep this before ShowOther: ExchangeOtherRate tests whether the edit is already shown.
  UpdateData(TRUE);
  CRateChoice::ShowOther(this, TRUE);
}

// clang-format off
BEGIN_MESSAGE_MAP(CChangeSpeedDlg, CPreviewProcessDlg)
  ON_CONTROL(CBN_SELCHANGE, IDC_RATE_LIST, OnRateList)
  ON_CONTROL(EN_CHANGE, IDC_RATE_OTHER, OnRefresh)
END_MESSAGE_MAP()
// clang-format on

// ---------------------------------------------------------------- the command

void DoChangeSpeed(CWaveWnd* pSource)
{
  // The command's record: each run opens at 44100 Hz.
  std::unique_ptr<CHistoryItem>& pRecord = ProcessingChoices().pChangeSpeedRecord;
  ResampleRecord record;
  record.Load(pRecord.get());
  record.nDestinationRate = 44100;
  record.nQuality = 8;
  record.Store(pRecord.get());
  CChangeSpeedDlg dialog(pSource);
  // The constructor leaves the list index at -1 and the other rate at 0, so both must be set
  // before DoModal.
  dialog.m_nOtherRate = 44100;
  dialog.m_nRateIndex = CRateChoice::IndexOf(record.nDestinationRate);
  // Cancelling returns before the file is touched.
  if (dialog.DoModal() != IDOK) return;
  pRecord->Load(dialog.GetAppliedParams()->GetBlob());
  record.Load(pRecord.get());
  CWaveFile& file = pSource->GetWaveFile();
  {
    // The header is rewritten where it lies; a write that fails has named the file and its cause.
    CInPlaceEditScope edit(&file, InPlaceEdit::headerOnly);
    // The samples stay in place. The inner block ends the edit before the window reloads the file.
    SetDeclaredRate(file, record.nDestinationRate);
  }
  // Done or not, the window shows the header the file now holds.
  pSource->Reload();
}

void CDialogCommands::OnChangeSpeed()
{
  CMainFrame* pFrame = GetMainFrame();
  CWaveWnd* pSource = pFrame ? pFrame->GetSourceWnd() : nullptr;
  // Covers both a missing main frame and a frame without a source window.
  if (!pSource) {
    ErrorBoxId(5259);
    return;
  }
  DoChangeSpeed(pSource);
}
