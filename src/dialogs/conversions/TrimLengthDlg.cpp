/*
 * Changes how long a wave file plays by resampling it to another number of frames and then
 * declaring the source's rate again. Size, percentage and time are three views of one target: an
 * edit in one reaches UpdateFields, which works out the data bytes and rewrites the other two.
 * m_bBusy keeps those writes from setting off further updates. GetParams turns the target into a
 * rate inside a ResampleRecord, and the preview, RunProcess and DoTrimLength all take their rate
 * and quality from such a record.
 */
#include "dialogs/conversions/TrimLengthDlg.h"

#include "core/WaveFile.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/conversions/RateChoice.h"
#include "dialogs/conversions/ResampleHistoryItem.h"
#include "dialogs/conversions/SampleRateEdits.h"
#include "dialogs/ProcessingChoices.h"
#include "dialogs/conversions/SampleRateRuns.h"
#include "platform/afxwin/DataExchange.h"
#include "platform/user/CommCtrl.h"
#include "processors/ResampleParams.h"
#include "processors/ResampleSoundProcessors.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "filerecords/LeBytes.h"
#include "ui/MessageBoxes.h"
#include "ui/TimeTexts.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// The blob is four 32-bit little-endian integers, 16 bytes in all. Load and Store must keep the
// same order and offsets.
void ResampleRecord::Load(const CHistoryItem* pItem)
{
  const BYTE* p = pItem->GetBlob();
  nDestinationRate = LeI32(p);
  nQuality = LeI32(p + 4);
  nSourceRate = LeI32(p + 8);
  nMode = LeI32(p + 12);
}

void ResampleRecord::Store(CHistoryItem* pItem) const
{
  BYTE blob[16];
  PutI32(blob, nDestinationRate);
  PutI32(blob + 4, nQuality);
  PutI32(blob + 8, nSourceRate);
  PutI32(blob + 12, nMode);
  pItem->Load(blob);
}

CHistoryItem* NewResampleItem()
{
  return new CResampleHistoryItem(44100, 8, 22050, RESAMPLE_MODE_RESAMPLE);
}

CHistoryItem* GetTrimDefaults()
{
  // ProcessingChoices keeps ownership of the item, so callers must not delete the pointer.
  return ProcessingChoices().pTrimDefaults.get();
}

// ---------------------------------------------------------------- the dialog

CTrimLengthDlg::CTrimLengthDlg(CWaveWnd* pSource)
    : CHistoryParamsDlg(IDD_TRIM_LENGTH, pSource, NewResampleItem(), NewResampleItem())
{
  SetHelpContext(20162);
  CWaveFile& file = pSource->GetWaveFile();
  const CWaveHeader& header = file.Header();
  m_nSourceRate = int(header.m_nSamplesPerSec);
  m_nDataOffset = file.GetDataOffset();
  m_nDataBytes = header.m_dwDataSize;
  // A block align of 0 counts as 1, because frame counts are found by dividing by this value.
  m_nFrameBytes = header.m_nBlockAlign ? header.m_nBlockAlign : 1;
  const long long nFileSize = m_nDataOffset + m_nDataBytes;
  m_nTargetBytes = int(nFileSize);
  m_strTime = FormatSampleTime(LONG(m_nDataBytes / m_nFrameBytes), m_nSourceRate);
  m_fPercent = 100.0f;
  // Only the quality comes from the defaults; the target length starts as the source's own.
  ShowParams(GetTrimDefaults());
  m_strSourceRate.Format("%d", m_nSourceRate);
  m_strCurrent.Format("%s sec  (%d bytes)", (LPCSTR)m_strTime, int(nFileSize));
}

CTrimLengthDlg::~CTrimLengthDlg() = default;

BOOL CTrimLengthDlg::OnInitDialog()
{
  // The strings go in before the base class's OnInitDialog, whose data exchange selects one by
  // index. Their order is the meaning of m_nQuality.
  for (const char* item : {"Very good", "Good"})
    SendDlgItemMessage(IDC_TRIM_QUALITY, CB_ADDSTRING, 0, (LPARAM)item);
  // The fields are written as they are; none follows another yet.
  m_bBusy = TRUE;
  BOOL bResult = CPreviewProcessDlg::OnInitDialog();
  m_bBusy = FALSE;
  if (CWnd* pChange = GetDlgItem(IDC_CHANGE_DESTINATION))
    if (m_pSource->IsRegistered()) pChange->ShowWindow(SW_HIDE);
  UpdateOverview(TRUE, TRUE);
  // The lamp only shows the change: a click does not switch it.
  if (HWND hLamp = ::GetDlgItem(m_hWnd, IDC_TRIM_LAMP)) {
    m_lamp.Attach(hLamp);
    m_lamp.EnableWindow(FALSE);
  }
  SetLamp(m_bLamp);
  return bResult;
}

void CTrimLengthDlg::SetLamp(BOOL bOn)
{
  // The state is kept even while no lamp is attached, and OnInitDialog shows it once there is one.
  m_bLamp = bOn;
  if (m_lamp.m_hWnd) m_lamp.SendMessage(BM_SETCHECK, bOn ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CTrimLengthDlg::DoDataExchange(CDataExchange* pDX)
{
  if (!pDX->m_bSaveAndValidate) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(m_fPercent));
    SetDlgItemText(IDC_TRIM_PERCENT, TrimNumberText(text));
    SetDlgItemInt(IDC_TRIM_BYTES, UINT(m_nTargetBytes), FALSE);
  } else {
    // Out-of-range values only turn red while the preview plays.
    const BOOL bQuiet = IsRunning();
    CString strText;
    GetDlgItemText(IDC_TRIM_PERCENT, strText);
    double p = std::strtod(strText, nullptr);
    // Both limits are excluded. Written as a negated range, the test also refuses "nan", for which
    // every comparison is false.
    if (!(p > 30 && p < 1000)) {
      if (bQuiet) {
        AddActiveItem(IDC_TRIM_PERCENT);
      } else {
        ErrorBoxId(5429);
      }
      pDX->PrepareEditCtrl(IDC_TRIM_PERCENT);
      // Fail() leaves by an exception, so m_fPercent keeps its last accepted value.
      pDX->Fail();
    }
    RemoveActiveItem(IDC_TRIM_PERCENT);
    m_fPercent = float(p);
    GetDlgItemText(IDC_TRIM_BYTES, strText);
    long long n = std::strtoll(strText, nullptr, 10);
    // The test for data above zero comes first to guard the division. With 1000000 data bytes,
    // 400000 passes as 40 % and 200000 is refused as 20 %.
    if (!(m_nDataBytes > 0 && double(n) / double(m_nDataBytes) * 100.0 > 30.0)) {
      if (bQuiet) {
        AddActiveItem(IDC_TRIM_BYTES);
      } else {
        ErrorBoxId(5430);
      }
      pDX->PrepareEditCtrl(IDC_TRIM_BYTES);
      pDX->Fail();
    }
    RemoveActiveItem(IDC_TRIM_BYTES);
    m_nTargetBytes = int(n);
  }
  CPreviewProcessDlg::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_TRIM_SOURCE_RATE, m_strSourceRate);
  DDX_Text(pDX, IDC_TRIM_TIME, m_strTime);
  DDX_CBIndex(pDX, IDC_TRIM_QUALITY, m_nQuality);
  DDX_Text(pDX, IDC_TRIM_CURRENT, m_strCurrent);
}

void CTrimLengthDlg::ShowParams(CHistoryItem* pParams)
{
  if (!pParams) return;
  ResampleRecord record;
  record.Load(pParams);
  m_nQuality = CRateChoice::QualityIndexOf(record.nQuality);
}

// Works from the members and not from the controls, so UpdateData(TRUE) must have run if the user
// has typed since.
CHistoryItem* CTrimLengthDlg::GetParams(CHistoryItem* pParams)
{
  if (!pParams) return pParams;
  ResampleRecord record;
  record.Load(pParams);
  record.nDestinationRate = TrimConvertedRate(m_nSourceRate, m_nTargetBytes, m_nDataOffset, m_nDataBytes);
  record.nQuality = CRateChoice::QualityAt(m_nQuality, record.nQuality);
  record.nSourceRate = m_nSourceRate;
  record.nMode = 1;
  record.Store(pParams);
  return pParams;
}

int CTrimLengthDlg::RunProcess(int nFirst, int nLast)
{
  ResampleRecord record;
  record.Load(m_pApplied.get());
  // nLast is the last frame itself, while ResampleRun takes the frame after the end: 0 to 999 is
  // passed as 0 and 1000.
  if (!ResampleRun(m_pSource, nFirst, nLast + 1, m_result, record.nDestinationRate, record.nQuality, FALSE,
                   -1))
    return 1;
  // Declaring the source's rate is what changes the length: half as many frames at the same
  // declared rate play for half the time. 0 means success and 1 failure.
  return SetDeclaredRate(m_result, m_nSourceRate) ? 0 : 1;
}

CProcessParams* CTrimLengthDlg::MakePreviewParams()
{
  auto* pRecord = NewResampleItem();
  // The smart pointer frees the temporary item on each return, also when UpdateData refuses a
  // field.
  std::unique_ptr<CHistoryItem> pItem(pRecord);
  if (!pItem || !UpdateData(TRUE)) return nullptr;
  GetParams(pItem.get());
  ResampleRecord record;
  record.Load(pItem.get());
  auto* pParams = new CTrimLengthParams;
  pParams->m_nOutFreq = record.nDestinationRate;
  pParams->m_nFilterOrder = record.nQuality;
  pParams->m_nDeclaredFreq = -1;
  return pParams;
}

void CTrimLengthDlg::SetProcessorFactory()
{
  SetFactory(StartTrimLengthProcessor);
}

void CTrimLengthDlg::UpdateFields(int nSourceField)
{
  // Change messages also arrive while the code itself writes the fields, and those must not start
  // another round. Without data the percentage below would divide by zero.
  if (m_bBusy || !m_hWnd || m_nDataBytes <= 0) return;
  m_bBusy = TRUE;
  CString strText;
  GetDlgItemText(nSourceField, strText);
  // A count of bytes from a typed number, which may be "nan" or far beyond any file.
  auto bytes = [](double x) {
    const double limit = 1e15;
    // Converting a NaN or an out-of-range double to an integer is undefined in C++. std::clamp
    // does not catch a NaN, hence the separate test.
    return std::isnan(x) ? 0LL : (long long)std::clamp(x, -limit, limit);
  };
  // The target in data bytes, without the header, whichever field it comes from. The size field
  // includes the header, so the offset is taken off. For the time, 1500 ms at 44100 Hz with 4-byte
  // frames gives 66150 frames, or 264600 bytes.
  long long d;
  if (nSourceField == IDC_TRIM_BYTES)
    d = std::strtoll(strText, nullptr, 10) - m_nDataOffset;
  else if (nSourceField == IDC_TRIM_PERCENT)
    d = bytes(std::strtod(strText, nullptr) / 100.0 * double(m_nDataBytes));
  else
    d = bytes(double(m_nSourceRate) * double(ParseTimeMs(strText)) / 1000.0 * m_nFrameBytes);
  double q = double(d) / double(m_nDataBytes) * 100.0;
  // Only the percentage is held at 1 or more; the size and time still follow d.
  if (q < 1) q = 1.0;
  m_strTime = FormatSampleTime(LONG(d / m_nFrameBytes), m_nSourceRate);
  m_nTargetBytes = int(m_nDataOffset + d);
  m_fPercent = float(q);
  // The field being edited is never rewritten, so the user's half-typed text stays as it is.
  if (nSourceField != IDC_TRIM_BYTES)
    SetDlgItemText(IDC_TRIM_BYTES, std::to_string(unsigned(m_nTargetBytes)).c_str());
  if (nSourceField != IDC_TRIM_TIME) SetDlgItemText(IDC_TRIM_TIME, m_strTime);
  if (nSourceField != IDC_TRIM_PERCENT) {
    strText.Format("%3.2f", q);
    SetDlgItemText(IDC_TRIM_PERCENT, strText);
  }
  SetLamp(IsLargeTrim(q));
  m_bBusy = FALSE;
  ApplyToRunningPreview(FALSE);
}

void CTrimLengthDlg::OnSpin(UINT nID, NMHDR* pNotify, LRESULT* pResult)
{
  *pResult = 0;
  // A negative iDelta counts as a step up.
  const int nDirection = reinterpret_cast<NMUPDOWN*>(pNotify)->iDelta < 0 ? 1 : -1;
  // The step starts from what the fields show now, and an entry that fails validation stops it.
  if (!UpdateData(TRUE)) return;
  int nField;
  if (nID == IDC_TRIM_BYTES_SPIN) {
    m_nTargetBytes = int(StepTrimBytes(m_nTargetBytes, nDirection));
    nField = IDC_TRIM_BYTES;
  } else if (nID == IDC_TRIM_PERCENT_SPIN) {
    m_fPercent = float(StepTrimPercent(m_fPercent, nDirection));
    nField = IDC_TRIM_PERCENT;
  } else {
    m_strTime = FormatTimeMs(StepTrimTimeMs(ParseTimeMs(m_strTime), nDirection));
    nField = IDC_TRIM_TIME;
  }
  // UpdateData(FALSE) rewrites the fields, and the flag keeps UpdateFields out meanwhile. It must
  // be cleared before the call below, which would otherwise return at once and leave the other two
  // fields unmatched to the stepped one.
  m_bBusy = TRUE;
  UpdateData(FALSE);
  m_bBusy = FALSE;
  UpdateFields(nField);
}

void CTrimLengthDlg::OnReset()
{
  // All three values are set from the file itself and not derived from one another, so no rounding
  // enters.
  m_nTargetBytes = int(m_nDataOffset + m_nDataBytes);
  m_strTime = FormatSampleTime(LONG(m_nDataBytes / m_nFrameBytes), m_nSourceRate);
  m_fPercent = 100.0f;
  SetLamp(FALSE);
  m_bBusy = TRUE;
  UpdateData(FALSE);
  m_bBusy = FALSE;
  ApplyToRunningPreview(FALSE);
}

void CTrimLengthDlg::OnOK()
{
  CPreviewProcessDlg::OnOK();
}

// clang-format off
BEGIN_MESSAGE_MAP(CTrimLengthDlg, CPreviewProcessDlg)
  ON_CONTROL(EN_CHANGE, IDC_TRIM_BYTES, OnChangeBytes)
  ON_CONTROL(EN_CHANGE, IDC_TRIM_PERCENT, OnChangePercent)
  ON_CONTROL(EN_CHANGE, IDC_TRIM_TIME, OnChangeTime)
  ON_NOTIFY_RANGE(UDN_DELTAPOS, IDC_TRIM_TIME_SPIN, IDC_TRIM_BYTES_SPIN, OnSpin)
  ON_BN_CLICKED(IDC_TRIM_RESET, OnReset)
  ON_CONTROL(CBN_SELCHANGE, IDC_TRIM_QUALITY, OnRefresh)
END_MESSAGE_MAP()
// clang-format on

// ---------------------------------------------------------------- the command

void CDialogCommands::OnTrimLength()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  pFrame->m_bSkipRegisterPrompt = FALSE;
  CWaveWnd* pSource = nullptr;
  CWaveWnd* pDestination = nullptr;
  CString strDestination;
  // Fills in the source window and the destination name; FALSE ends the command before any dialog
  // opens.
  if (!pFrame->PrepareProcessing(pSource, strDestination, pDestination)) return;
  DoTrimLength(pSource, strDestination);
}

void DoTrimLength(CWaveWnd* pSource, LPCSTR lpszDestination)
{
  CWaveFile& source = pSource->GetWaveFile();
  // Every length is a share of the data: a file without data has none.
  if (source.Header().m_dwDataSize == 0 || source.GetLength() < 1) {
    ErrorBoxId(0x7EC4);
    return;
  }
  CTrimLengthDlg dialog(pSource);
  dialog.SetDestination(lpszDestination);
  if (dialog.DoModal() != IDOK) return;
  // Read back from the dialog, where the destination can be changed.
  const CString strDestination = dialog.GetDestination();
  const CWaveHeader header = source.Header();
  ResampleRecord record;
  // Rate and quality come from the defaults record and not from the dialog's fields, so the record
  // must hold the accepted values by the time DoModal returns.
  record.Load(GetTrimDefaults());
  // An explicit count fixes the length, which a rate cut to whole hertz would only approximate. A
  // target of 264644 bytes with offset 44 and 4-byte frames gives 66150 frames.
  const int nFrames =
    (dialog.GetTargetBytes() - source.GetDataOffset()) / (header.m_nBlockAlign ? header.m_nBlockAlign : 1);
  // The last argument is the source's own rate, so the new file plays at the old rate with the new
  // number of frames.
  const CRunResult run = ResampleToFile(pSource, strDestination, header, record.nDestinationRate,
                                        record.nQuality, nFrames, int(header.m_nSamplesPerSec));
  run.Register(pSource, strDestination, HISTORY_RESAMPLE, GetTrimDefaults()->GetBlob(), TRUE);
  OpenProcessResult(strDestination);
}
