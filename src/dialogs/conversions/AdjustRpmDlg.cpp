/*
 * Runs the RPM adjustment from settings dialog to finished file. The dialog's fields travel as a
 * CRpmParams blob inside history items: ShowParams sets fields from an item and GetParams writes
 * them back. An audition either renders a range through RunProcess or hands MakePreviewParams'
 * values to the trim-length processor, and both keep the converted rate apart from the declared
 * one. After OK, DoAdjustRpm stores the applied settings in the program-wide record, converts the
 * whole job to the destination and opens the result.
 */
#include "dialogs/conversions/AdjustRpmDlg.h"

#include "core/WaveFile.h"
#include "dialogs/conversions/ChangeSpeedDlg.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/conversions/RateChoice.h"
#include "dialogs/conversions/RpmParams.h"
#include "dialogs/conversions/SampleRateEdits.h"
#include "dialogs/conversions/SampleRateRuns.h"
#include "platform/afxwin/DataExchange.h"
#include "processors/ResampleParams.h"
#include "processors/ResampleSoundProcessors.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "ui/MessageBoxes.h"
#include "ui/TimeTexts.h"
#include "windows/WaveWnd.h"

#include <cstdio>

namespace {

// The item texts double as data: ExchangeRpm parses the speed out of them, so only the last item
// may fail to parse as a number.
const char* const kRpmItems[] = {"16", "33.33", "45", "78.26", "78.8", "80", "Other"};
// Position of "Other" and also the count of numeric items before it, so it has to follow changes
// to the list.
constexpr int kOtherRpm = 6;

// The caller owns the item; null comes back when none could be created.
CHistoryItem* NewRecord(const CRpmParams& params = CRpmParams())
{
  CHistoryItem* pItem = CHistoryItem::Create(HISTORY_RPM);
  if (!pItem) return nullptr;
  BYTE blob[CRpmParams::SIZE];
  params.Store(blob);
  pItem->Load(blob);
  return pItem;
}

CRpmParams ParamsOf(const CHistoryItem* pItem)
{
  CRpmParams params;
  params.Load(pItem->GetBlob());
  return params;
}

}  // namespace

CAdjustRpmDlg::CAdjustRpmDlg(CWaveWnd* pSource)
    : CHistoryParamsDlg(IDD_ADJUST_RPM, pSource, NewRecord(), NewRecord())
{
  m_nSourceRate = int(pSource->GetWaveFile().Header().m_nSamplesPerSec);
  // Only fields are set here, no controls, so this works before the window exists.
  ShowParams(GetDefaults());
  m_strSourceRate.Format("%d", m_nSourceRate);
  SetHelpContext(20177);
}

CAdjustRpmDlg::~CAdjustRpmDlg() = default;

CHistoryItem* CAdjustRpmDlg::GetDefaults()
{
  // The program-wide record as an item of its kind, kept in step with it.
  static std::unique_ptr<CHistoryItem> pItem;
  // Each call replaces the item, so a pointer from an earlier call is dead afterwards, and callers
  // must not delete what they get.
  pItem.reset(NewRecord(GetRpmDefaults()));
  return pItem.get();
}

BOOL CAdjustRpmDlg::OnInitDialog()
{
  // The lists are filled before the base class initialises the dialog, because the exchange
  // selects by index and needs the items to be there.
  CRateChoice::Fill(this);
  for (int nList : {int(IDC_RPM_INPUT), int(IDC_RPM_OUTPUT)})
    for (const char* item : kRpmItems) SendDlgItemMessage(nList, CB_ADDSTRING, 0, (LPARAM)item);
  for (const char* item : {"Very good", "Good"})
    SendDlgItemMessage(IDC_RPM_QUALITY, CB_ADDSTRING, 0, (LPARAM)item);
  BOOL bResult = CPreviewProcessDlg::OnInitDialog();
  UpdateOverview(TRUE, TRUE);
  UpdateData(TRUE);
  CRateChoice::ShowOther(this, FALSE);
  // The exchange writes an "Other" edit only when no listed speed matches. Filling both here means
  // that picking "Other" later starts from the current speed instead of an empty edit.
  for (auto [nID, dRpm] :
       {std::pair{int(IDC_RPM_INPUT_OTHER), m_dInputRpm}, {int(IDC_RPM_OUTPUT_OTHER), m_dOutputRpm}}) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", dRpm);
    SetDlgItemText(nID, TrimNumberText(text));
  }
  return bResult;
}

// Writing looks for a listed item equal to dRpm: 45 selects index 2 and hides the edit, while 50
// matches nothing, selects index 6 and shows the edit with 50. Reading takes the speed from the
// item's text and turns to the edit only if that text is no number.
void CAdjustRpmDlg::ExchangeRpm(CDataExchange* pDX, int nList, int nOther, int& nIndex, double& dRpm)
{
  if (!pDX->m_bSaveAndValidate) {
    nIndex = kOtherRpm;
    for (int i = 0; i < kOtherRpm; i++) {
      double v = 0;
      // Exact comparison of doubles works because 33.33 typed in code and parsed from the item
      // text give the same value.
      if (std::sscanf(kRpmItems[i], "%lf", &v) == 1 && v == dRpm) {
        nIndex = i;
        break;
      }
    }
    SendDlgItemMessage(nList, CB_SETCURSEL, WPARAM(nIndex), 0);
    if (nIndex == kOtherRpm) SetItemFloat(nOther, float(dRpm));
    if (CWnd* pEdit = GetDlgItem(nOther)) pEdit->ShowWindow(nIndex == kOtherRpm ? SW_SHOW : SW_HIDE);
    return;
  }
  nIndex = int(SendDlgItemMessage(nList, CB_GETCURSEL, 0, 0));
  char text[64] = "";
  ::GetDlgItemTextA(m_hWnd, nList, text, sizeof text);
  double v = 0;
  if (std::sscanf(text, "%lf", &v) == 1) {
    dRpm = v;
    return;
  }
  ::GetDlgItemTextA(m_hWnd, nOther, text, sizeof text);
  // Both bounds are exclusive, so 10 and 300 are refused. The negated form also refuses a NaN,
  // which sscanf can read and which fails both comparisons.
  if (std::sscanf(text, "%lf", &v) != 1 || !(v > 10 && v < 300)) {
    // During an audition a message box would interrupt, so the edit is only marked and dRpm keeps
    // its last accepted value.
    if (IsRunning()) {
      AddActiveItem(nOther);
      return;
    }
    ErrorBoxId(5422);
    pDX->PrepareEditCtrl(nOther);
    // Fail leaves by an exception, as in MFC, so the refused value never reaches the assignment
    // below.
    pDX->Fail();
  }
  RemoveActiveItem(nOther);
  dRpm = v;
}

void CAdjustRpmDlg::DoDataExchange(CDataExchange* pDX)
{
  CPreviewProcessDlg::DoDataExchange(pDX);
  ExchangeRpm(pDX, IDC_RPM_INPUT, IDC_RPM_INPUT_OTHER, m_nInputIndex, m_dInputRpm);
  ExchangeRpm(pDX, IDC_RPM_OUTPUT, IDC_RPM_OUTPUT_OTHER, m_nOutputIndex, m_dOutputRpm);
  DDX_CBIndex(pDX, IDC_RPM_QUALITY, m_nQuality);
  DDX_CBIndex(pDX, IDC_RATE_LIST, m_nRateIndex);
  DDX_Text(pDX, IDC_RPM_SOURCE_RATE, m_strSourceRate);
  // Comes after the rate list's exchange, since it decides by the m_nRateIndex just read.
  ExchangeOtherRate(pDX, this, m_nRateIndex, m_nOtherRate, m_nSourceRate);
}

void CAdjustRpmDlg::ShowParams(CHistoryItem* pParams)
{
  if (!pParams) return;
  const CRpmParams params = ParamsOf(pParams);
  m_nQuality = CRateChoice::QualityIndexOf(params.m_nQuality);
  // With a listed rate the "Other" edit falls back to 44100; only an unlisted rate replaces it.
  m_nOtherRate = 44100;
  m_nRateIndex = CRateChoice::IndexOf(params.m_nNewRate);
  if (m_nRateIndex == CRateChoice::OTHER_INDEX) m_nOtherRate = params.m_nNewRate;
}

// Works from the fields, not the controls, so an exchange must have read the dialog first.
CHistoryItem* CAdjustRpmDlg::GetParams(CHistoryItem* pParams)
{
  if (!pParams) return pParams;
  CRpmParams params = ParamsOf(pParams);
  params.m_dInputRpm = m_dInputRpm;
  params.m_dOutputRpm = m_dOutputRpm;
  params.m_nNewRate = CRateChoice::ChosenRate(m_nRateIndex, m_nOtherRate);
  params.m_nQuality = CRateChoice::QualityAt(m_nQuality, params.m_nQuality);
  params.m_nSourceRate = m_nSourceRate;
  BYTE blob[CRpmParams::SIZE];
  params.Store(blob);
  pParams->Load(blob);
  // The program-wide record follows the item it was asked for.
  return pParams;
}

int CAdjustRpmDlg::RunProcess(int nFirst, int nLast)
{
  const CRpmParams params = ParamsOf(m_pApplied.get());
  // nLast is inclusive and the run takes an exclusive end, hence the + 1.
  if (!ResampleRun(m_pSource, nFirst, nLast + 1, m_result, params.GetConvertedRate(), params.m_nQuality,
                   FALSE, -1))
    return 1;
  // Declaring a rate other than the converted one is what changes the speed: 88200 frames made
  // from one second and declared as 44100 play for two.
  return SetDeclaredRate(m_result, params.m_nNewRate) ? 0 : 1;
}

// Reads the controls into a scratch item, leaving the applied and preview records alone. Null
// means that the item could not be made or the controls were refused.
CProcessParams* CAdjustRpmDlg::MakePreviewParams()
{
  std::unique_ptr<CHistoryItem> pItem(NewRecord());
  if (!pItem || !ReadControls(pItem.get())) return nullptr;
  const CRpmParams params = ParamsOf(pItem.get());
  auto* pParams = new CTrimLengthParams;
  pParams->m_nOutFreq = params.GetConvertedRate();
  pParams->m_nFilterOrder = params.m_nQuality;
  pParams->m_nDeclaredFreq = params.m_nNewRate;
  return pParams;
}

void CAdjustRpmDlg::SetProcessorFactory()
{
  SetFactory(StartTrimLengthProcessor);
}

// Rates and speeds are locked while the audition runs. The quality list is left out, so it can
// still be changed during playback.
void CAdjustRpmDlg::EnableChoices()
{
  for (int nID : {int(IDC_RATE_LIST), int(IDC_RATE_OTHER), int(IDC_RPM_INPUT), int(IDC_RPM_OUTPUT),
                  int(IDC_RPM_INPUT_OTHER), int(IDC_RPM_OUTPUT_OTHER)})
    if (CWnd* pItem = GetDlgItem(nID)) pItem->EnableWindow(!IsRunning());
}

void CAdjustRpmDlg::OnPlayResult()
{
  // The base class goes first so that IsRunning already tells the new state when the controls are
  // switched.
  CPreviewProcessDlg::OnPlayResult();
  EnableChoices();
}

void CAdjustRpmDlg::OnPlaySource()
{
  CPreviewProcessDlg::OnPlaySource();
  EnableChoices();
}

void CAdjustRpmDlg::UpdatePlayButtons()
{
  CPreviewProcessDlg::UpdatePlayButtons();
  EnableChoices();
}

void CAdjustRpmDlg::ShowRpmOthers()
{
  for (auto [nList, nOther] : {std::pair{int(IDC_RPM_INPUT), int(IDC_RPM_INPUT_OTHER)},
                               {int(IDC_RPM_OUTPUT), int(IDC_RPM_OUTPUT_OTHER)}}) {
    char text[64] = "";
    ::GetDlgItemTextA(m_hWnd, nList, text, sizeof text);
    long n = 0;
    // Reading "33.33" as 33 is enough, as only the success of the parse counts.
    const BOOL bNumber = std::sscanf(text, "%ld", &n) == 1;
    if (CWnd* pEdit = GetDlgItem(nOther)) pEdit->ShowWindow(bNumber ? SW_HIDE : SW_SHOW);
  }
}

void CAdjustRpmDlg::OnRpmList()
{
  // Reading the controls neither shows nor hides the edits, so this comes first; a refused value
  // can then put the focus on a visible edit.
  ShowRpmOthers();
  UpdateData(TRUE);
  OnRefresh();
}

void CAdjustRpmDlg::OnRateList()
{
  UpdateData(TRUE);
  CRateChoice::ShowOther(this, TRUE);
}

// clang-format off
BEGIN_MESSAGE_MAP(CAdjustRpmDlg, CPreviewProcessDlg)
  ON_CONTROL(CBN_SELCHANGE, IDC_RPM_INPUT, OnRpmList)
  ON_CONTROL(CBN_SELCHANGE, IDC_RPM_OUTPUT, OnRpmList)
  ON_CONTROL(CBN_SELCHANGE, IDC_RATE_LIST, OnRateList)
  ON_CONTROL(CBN_SELCHANGE, IDC_RPM_QUALITY, OnRefresh)
  ON_CONTROL(EN_CHANGE, IDC_RATE_OTHER, OnRefresh)
END_MESSAGE_MAP()
// clang-format on

// ---------------------------------------------------------------- the command

void DoAdjustRpm(CWaveWnd* pSource, LPCSTR lpszDestination)
{
  CWaveFile& source = pSource->GetWaveFile();
  if (source.Header().m_dwDataSize == 0 || source.GetLength() < 1) {
    ErrorBoxId(0x7EC4);
    return;
  }
  CAdjustRpmDlg dialog(pSource);
  dialog.SetDestination(lpszDestination);
  if (dialog.DoModal() != IDOK) return;
  // The accepted settings, kept for the run.
  CRpmParams& params = GetRpmDefaults();
  // Reached only after OK, so a cancelled dialog leaves the program-wide record as it was.
  params.Load(dialog.GetAppliedParams()->GetBlob());
  const CString strDestination = dialog.GetDestination();
  const CWaveHeader header = source.Header();
  const CRunResult run = ResampleToFile(pSource, strDestination, header, params.GetConvertedRate(),
                                        params.m_nQuality, -1, params.m_nNewRate);
  BYTE blob[CRpmParams::SIZE];
  params.Store(blob);
  run.Register(pSource, strDestination, HISTORY_RPM, blob, TRUE);
  OpenProcessResult(strDestination);
}

void CDialogCommands::OnAdjustRpm()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  pFrame->m_bSkipRegisterPrompt = FALSE;
  CWaveWnd* pSource = nullptr;
  CWaveWnd* pDestination = nullptr;
  CString strDestination;
  if (!pFrame->PrepareProcessing(pSource, strDestination, pDestination)) return;
  DoAdjustRpm(pSource, strDestination);
}
