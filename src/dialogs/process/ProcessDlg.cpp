/*
 * Runs a process over a short range into a temporary file and plays that file or the same range of
 * the source. The controls are read into a preview record, which is compared with the applied
 * record to decide whether the last result can be played again. m_bProcessed says that the
 * temporary file matches the range and the parameters; changing the seconds or clicking the strip
 * clears it. The temporary file is opened in the constructor, reused between plays and deleted
 * with the dialog object.
 */
#include "dialogs/process/ProcessDlg.h"

#include "platform/base/TemporaryChange.h"
#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "filerecords/HistoryItem.h"
#include "ui/MessageBoxes.h"
#include "ui/OverViewLite.h"
#include "windows/WaveWnd.h"

#include <cmath>
#include <cstring>

namespace {

// Message of a seconds value that is not above 0.
const UINT kBadSecondsId = 5283;
const UINT kChangeTitleId = 5177;

}  // namespace

BEGIN_MESSAGE_MAP(CProcessDlg, COwnerDialog)
ON_BN_CLICKED(IDC_CHANGE_DESTINATION, OnSelectDestination)
ON_BN_CLICKED(IDC_PLAY_RESULT, OnPlayResult)
ON_BN_CLICKED(IDC_PLAY_SOURCE, OnPlaySource)
ON_CONTROL(EN_CHANGE, IDC_AUDITION_SECONDS, OnUpdateOverview)
ON_MESSAGE(WM_OVERVIEW_CLICK, OnOverviewClick)
END_MESSAGE_MAP()

CProcessDlg::CProcessDlg(UINT nIDTemplate, CWaveWnd* pSource)
    : COwnerDialog(nIDTemplate, pSource, TRUE, 1, nullptr), m_pSource(pSource)
{
  if (pSource) {
    if (CMainFrame* pFrame = GetMainFrame()) m_fLocalProcessingTime = pFrame->m_fLocalProcessingTime;
    m_output.Attach(nullptr, pSource->GetPathName(), pSource->IsRegistered());
  }
  // The temporary result lives as long as the dialog object. A disk without room for it says so
  // only when Play result needs it: the process itself may need none.
  OpenResult(ResultFailure::quiet);
}

CProcessDlg::~CProcessDlg()
{
  if (m_result.IsOpened()) m_result.CloseAndDelete();
}

void CProcessDlg::DoDataExchange(CDataExchange* pDX)
{
  // DDX_Text needs the control to exist; a form without the edit keeps the seconds taken from the
  // frame.
  if (::GetDlgItem(m_hWnd, IDC_AUDITION_SECONDS)) DDX_Text(pDX, IDC_AUDITION_SECONDS, m_fLocalProcessingTime);
  if (!pDX->m_bSaveAndValidate) m_output.Show();
}

BOOL CProcessDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  m_output.Attach(this, m_pSource ? (LPCSTR)m_pSource->GetPathName() : "",
                  m_pSource && m_pSource->IsRegistered());
  UpdateOverview(TRUE, TRUE);
  UpdateData(FALSE);
  return TRUE;
}

void CProcessDlg::OnOK()
{
  if (!UpdateData(TRUE)) return;
  // A value that cannot be read keeps the dialog open. The defaults are filled only after the
  // applied record was read successfully.
  if (!ReadControls(GetAppliedParams())) return;
  if (CHistoryItem* pDefaults = GetDefaults()) GetParams(pDefaults);
  EndDialog(IDOK);
}

BOOL CProcessDlg::OpenResult(ResultFailure failure)
{
  // An open file in good order is reused, so repeated calls cost nothing.
  if (m_result.IsOpened() && m_result.IsOk()) return TRUE;
  DWORD dwError;
  {
    // File errors stay silent within this block; the caller's choice of ResultFailure alone
    // decides whether a message appears.
    TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
    // One a failed write left behind is made anew.
    if (m_result.IsOpened()) m_result.CloseAndDelete();
    if (m_result.OpenTemp()) {
      m_result.SetDeleteOnClose(TRUE);
      m_result.SetParking(TRUE);
      return TRUE;
    }
    // Kept because closing and deleting the file can change the thread's error code; it is set
    // again just before the message.
    dwError = ::GetLastError();
    // A name was taken (and perhaps a header begun): nothing of it stays.
    if (m_result.IsOpened()) m_result.CloseAndDelete();
  }
  if (failure == ResultFailure::reported) {
    ::SetLastError(dwError);
    WriteFailureBoxId(IDS_NO_SPACE_FOR_TEMP);
  }
  return FALSE;
}

BOOL CProcessDlg::ParamsChanged()
{
  CHistoryItem* pPreview = GetPreviewParams();
  CHistoryItem* pApplied = GetAppliedParams();
  // Refreshes the preview record as a side effect, so a CommitParams that follows copies the
  // current controls. If either record is missing, the parameters count as changed.
  ReadControls(pPreview);
  return !(pPreview && pApplied && pPreview->IsEqual(*pApplied));
}

void CProcessDlg::CommitParams()
{
  CHistoryItem* pPreview = GetPreviewParams();
  CHistoryItem* pApplied = GetAppliedParams();
  if (pPreview && pApplied) pApplied->Load(pPreview->GetBlob());
}

BOOL CProcessDlg::UpdatePreviewRange()
{
  if (!UpdateData(TRUE)) return FALSE;
  // Written as a negated comparison so that NaN is refused together with 0 and negative values;
  // isfinite then refuses infinity.
  if (!(m_fLocalProcessingTime > 0) || !std::isfinite(m_fLocalProcessingTime)) {
    ErrorBoxId(kBadSecondsId);
    return FALSE;
  }
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->m_fLocalProcessingTime = m_fLocalProcessingTime;
  // Callers use m_pSource untested after a TRUE result, so a dialog without a source has to end
  // here.
  if (!m_pSource) return FALSE;
  return m_range.Compute(CAuditionRange::clipped, m_pSource->GetCursor(), m_pSource->GetSampleRate(),
                         m_fLocalProcessingTime, m_pSource->GetLength());
}

void CProcessDlg::UpdateOverview(BOOL bPosition, BOOL bRange)
{
  // Null when the template has no strip or no permanent COverViewLite is attached to it; the
  // update is then skipped.
  auto* pStrip =
    dynamic_cast<COverViewLite*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IDC_OVERVIEW_STRIP)));
  if (!pStrip || !m_pSource) return;
  const int nLength = m_pSource->GetLength();
  // With the cursor at 25000 in a file of 100000 frames the position is 0.25. An empty file gives
  // 0.0 instead of dividing by zero.
  if (bPosition) pStrip->SetPosition(nLength < 1 ? 0.0 : double(m_pSource->GetCursor()) / double(nLength));
  if (bRange)
    CAuditionRange::ShowOnStrip(pStrip, m_pSource->GetCursor(), m_pSource->GetSampleRate(),
                                GetItemFloat(IDC_AUDITION_SECONDS), nLength);
}

void CProcessDlg::OnPlayResult()
{
  if (!UpdatePreviewRange()) return;
  // An earlier result is played again unless the controls now differ from the applied record; a
  // difference clears the flag and leads to a new run below.
  if (m_bProcessed) {
    ReadControls(GetPreviewParams());
    if (ParamsChanged()) {
      m_bProcessed = FALSE;
      CommitParams();
    }
  } else {
    if (!ReadControls(GetPreviewParams())) return;
    ReadControls(GetAppliedParams());
  }
  if (CHistoryItem* pDefaults = GetDefaults()) GetParams(pDefaults);
  if (!m_bProcessed) {
    // Only a finished process leaves something to play.
    if (!OpenResult(ResultFailure::reported)) return;
    // Anything but 0 means that the run did not finish. The flag then stays FALSE, so the next
    // click processes again.
    if (RunProcess(m_range.m_nFirst, m_range.m_nLast) != 0) return;
    m_bProcessed = TRUE;
    CommitParams();
  }
  m_pSource->Play(0, m_result.GetLength(), m_result.GetName(), this);
}

void CProcessDlg::OnPlaySource()
{
  if (!UpdatePreviewRange()) return;
  // m_nLast is the last frame played while Play takes the frame after the end, so a range of 1000
  // to 1999 is passed as 1000 and 2000.
  m_pSource->Play(m_range.m_nFirst, m_range.m_nLast + 1, m_pSource->GetPathName(), this);
}

void CProcessDlg::OnSelectDestination()
{
  if (!UpdateData(TRUE)) return;
  if (m_output.OnChange(kChangeTitleId)) UpdateData(FALSE);
}

void CProcessDlg::OnUpdateOverview()
{
  UpdateOverview(FALSE, TRUE);
  // The result was made for the former length, so the next Play result has to process again.
  m_bProcessed = FALSE;
}

LRESULT CProcessDlg::OnOverviewClick(WPARAM, LPARAM lParam)
{
  if (!m_pSource || !lParam) return 0;
  // lParam is the address of a double, which must stay valid while the message is handled. A
  // fraction of 0.25 in 100000 frames puts the cursor at 25000.
  const double dFraction = *reinterpret_cast<const double*>(lParam);
  m_pSource->SetCursor(int(m_pSource->GetLength() * dFraction), TRUE, TRUE, TRUE);
  UpdateOverview(TRUE, TRUE);
  // The range starts from the cursor, so moving it makes the temporary result out of date.
  m_bProcessed = FALSE;
  return 0;
}
