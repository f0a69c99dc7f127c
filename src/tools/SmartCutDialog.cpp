/*
 * Runs both forms of the Smart Cut tool: the edge buttons move one block edge to a found
 * continuation, and OK cuts the block. The options live in the dialog's fields and are copied to
 * statics by KeepSettings; the constructor reads them back, so they survive a change of form.
 * SetActiveChild changes the target wave window and enables the controls to suit. The edge
 * buttons, the preview and OK fetch that window afresh and insist on a block.
 */
#include "tools/SmartCutDialog.h"

#include "shell/MainFrame.h"
#include "tools/EditToolForms.h"
#include "tools/SmartCut.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSmartCutDialog, COrvaModelessDialog)

BEGIN_MESSAGE_MAP(CSmartCutDialog, COrvaModelessDialog)
ON_BN_CLICKED(1318, OnPreview)
ON_BN_CLICKED(1320, OnLeftEdgeLeft)
ON_BN_CLICKED(1321, OnLeftEdgeRight)
ON_BN_CLICKED(1322, OnRightEdgeLeft)
ON_BN_CLICKED(1323, OnRightEdgeRight)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

int CSmartCutDialog::s_nPrecision = 2;
int CSmartCutDialog::s_nChannel = 0;
BOOL CSmartCutDialog::s_bCompact = FALSE;

namespace {
const UINT kSelectBlock = 5366;
const UINT kNoContinuation = 5419;
}  // namespace

void CSmartCutDialog::OnSmartCut(CWaveWnd* pWnd)
{
  OpenBlockTool(pWnd, RUNTIME_CLASS(CSmartCutDialog),
                [](CWaveWnd* p) -> COrvaModelessDialog* { return new CSmartCutDialog(p); });
}

CSmartCutDialog::CSmartCutDialog(CWaveWnd* pWnd)
    : COrvaModelessDialog(s_bCompact ? 11103 : 11099, pWnd),
      m_nPrecision(s_nPrecision),
      m_nChannel(s_nChannel)
{
  SetHelpContext(20180);
}

CSmartCutDialog::~CSmartCutDialog() = default;

void CSmartCutDialog::DoDataExchange(CDataExchange* pDX)
{
  // The compact form exchanges nothing, so the options keep the values the constructor took from
  // the statics.
  if (IsCompact()) return;
  DDX_Text(pDX, 1316, m_strLength);
  DDX_Radio(pDX, 1396, m_nPrecision);
  DDX_Radio(pDX, 1371, m_nChannel);
}

BOOL CSmartCutDialog::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  UpdateRangeText();
  SetActiveChild(GetWaveChart());
  return TRUE;
}

void CSmartCutDialog::UpdateRangeText()
{
  CWaveWnd* pWave = GetWaveChart();
  // Without a block the earlier length text stays.
  if (pWave && pWave->HasBlock()) {
    int s = pWave->GetBlockStart(), e = pWave->GetBlockEnd();
    // The cut removes both ends of the block.
    m_strLength = FormatBlockLength(pWave, e - s + 1);
  }
  if (m_hWnd) UpdateData(FALSE);
}

void CSmartCutDialog::SetActiveChild(CChartWnd* pChart)
{
  // A chart that is not a wave window becomes null and is treated as no target.
  CWaveWnd* pWnd = dynamic_cast<CWaveWnd*>(pChart);
  // The choices shown are read first, because UpdateRangeText below writes all fields back and
  // would undo them.
  if (GetWaveChart() && m_hWnd) UpdateData(TRUE);
  COrvaModelessDialog::SetActiveChild(pWnd);
  if (m_hWnd) {
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      ::EnableWindow(h, pWnd != nullptr || ::GetDlgCtrlID(h) == IDCANCEL);
    CString caption;
    if (pWnd) {
      UpdateRangeText();
      CMainFrame* pFrame = GetMainFrame();
      caption.Format(5394, (LPCSTR)(pFrame ? pFrame->GetWindowFileName(pWnd) : pWnd->GetPathName()));
      // This must follow the loop above, which has just enabled every control; the channel choice
      // is of use only in stereo.
      if (!IsCompact())
        for (int id = 1371; id <= 1373; ++id)
          if (CWnd* pItem = GetDlgItem(id)) pItem->EnableWindow(pWnd->IsStereo());
    } else {
      caption.LoadString(5395);
    }
    SetWindowText(caption);
  }
}

void CSmartCutDialog::KeepSettings()
{
  s_nPrecision = m_nPrecision;
  s_nChannel = m_nChannel;
}

void CSmartCutDialog::MoveEdge(int nButton)
{
  CWaveWnd* pWave = GetWaveChart();
  if (!pWave) return;
  if (!pWave->HasBlock()) {
    ErrorBoxId(kSelectBlock);
    return;
  }
  if (!UpdateData(TRUE)) return;
  const int s = pWave->GetBlockStart(), e = pWave->GetBlockEnd();
  const int nRate = pWave->GetSampleRate();
  const int nLength = pWave->GetLength();
  // The search reaches half a second at most, 22050 frames at 44100 Hz.
  const int half = int(nRate * 0.5);
  BOOL bOk = TRUE;
  int N = half, i = 0;
  int a = s, b = e;
  switch (nButton) {
    case 1320:
      if (s <= 0) return;
      // The history is read after the block's end, so frames must remain there.
      bOk = e <= nLength - 500;
      // An outward move cannot go back past frame 0.
      N = std::min(half, s);
      if (bOk && (i = FindSmartCutPoint(pWave, s, e, N, m_nPrecision, FALSE, m_nChannel)) < N) a = s - i;
      break;
    case 1321:
      // Besides the history after the end, the inward search reads frames before s.
      bOk = e <= nLength - 500 && s > 50;
      if (bOk && (i = FindSmartCutPoint(pWave, s, e, N, m_nPrecision, TRUE, m_nChannel)) < N)
        a = s + std::min(N, e - s) - i;
      break;
    case 1322:
      bOk = s >= 500 && e <= nLength - 50;
      // The candidate i is the first frame kept after the cut, so the new end lies one before it:
      // s = 1000, e = 5000 and i = 100 at 44100 Hz give 1099.
      if (bOk && (i = FindSmartCutPoint(pWave, e, s, N, m_nPrecision, TRUE, m_nChannel)) < N)
        b = e - std::min(N, e - s) + i - 1;
      break;
    default:
      if (e >= nLength - 1) return;
      bOk = s >= 500;
      N = std::min(half, nLength - e);
      if (bOk && (i = FindSmartCutPoint(pWave, e, s, N, m_nPrecision, FALSE, m_nChannel)) < N) b = e + i;
      break;
  }
  // When the edge lies too near the file's ends no search runs and i is still 0, so bOk has to be
  // tested as well.
  if (!bOk || i >= N)
    ErrorBoxId(kNoContinuation);
  else
    pWave->SetBlock(a, b, Redraw::yes);
  UpdateRangeText();
}

void CSmartCutDialog::OnPreview()
{
  CWaveWnd* pWave = GetWaveChart();
  if (!pWave) return;
  if (!pWave->HasBlock()) {
    ErrorBoxId(kSelectBlock);
    return;
  }
  if (UpdateData(TRUE)) KeepSettings();
  pWave->PlayRange(-1, -1);
}

void CSmartCutDialog::OnOK()
{
  CWaveWnd* pWave = GetWaveChart();
  if (!pWave) return;
  if (!pWave->HasBlock()) {
    ErrorBoxId(kSelectBlock);
    return;
  }
  // The statics change only when the fields could be read.
  if (UpdateData(TRUE)) KeepSettings();
  pWave->Cut(-1, -1);
  pWave->Reload();
  // The base class handler is not called, so the tool stays open; this brings its text and
  // controls up to date after the cut.
  SetActiveChild(pWave);
}

void CSmartCutDialog::OnSysCommand(UINT nID, LPARAM lParam)
{
  // Windows uses the low four bits of the command itself, so they are masked off before the
  // comparison.
  switch (nID & 0xFFF0) {
    case SC_MINIMIZE:
      // The options are kept before the switch, because the next form's constructor starts from
      // the statics.
      if (UpdateData(TRUE)) KeepSettings();
      s_bCompact = TRUE;
      SwitchToolForm(this, ID_TOOLBOX_SMART_CUT);
      break;
    case SC_MAXIMIZE:
      // Nothing needs keeping here, as the compact form does not exchange the options.
      s_bCompact = FALSE;
      SwitchToolForm(this, ID_TOOLBOX_SMART_CUT);
      break;
    default:
      Default();
      break;
  }
}
