/*
 * Lets the user set a fade time in milliseconds, hear the joint and carry out the cut on the
 * active wave window. FadeFrames turns the time into frames at that window's sample rate, for the
 * count shown as well as for Preview and Process. The full and the compact form are separate
 * dialogs, so the static fade time and form flag carry the state from one to the other.
 */
#include "tools/CrossfadeCutDialog.h"

#include "shell/MainFrame.h"
#include "tools/CrossfadeCut.h"
#include "tools/EditToolForms.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CCrossfadeCutDialog, COrvaModelessDialog)

BEGIN_MESSAGE_MAP(CCrossfadeCutDialog, COrvaModelessDialog)
ON_CONTROL(EN_CHANGE, 1317, OnChangeFadeTime)
ON_BN_CLICKED(1318, OnPreview)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

int CCrossfadeCutDialog::s_nFadeTime = 10;
BOOL CCrossfadeCutDialog::s_bCompact = FALSE;

namespace {
const UINT kSelectBlock = 5366;
const UINT kNoRoom = 5980;
}  // namespace

void CCrossfadeCutDialog::OnCrossfadeCut(CWaveWnd* pWnd)
{
  OpenBlockTool(pWnd, RUNTIME_CLASS(CCrossfadeCutDialog),
                [](CWaveWnd* p) -> COrvaModelessDialog* { return new CCrossfadeCutDialog(p); });
}

CCrossfadeCutDialog::CCrossfadeCutDialog(CWaveWnd* pWnd)
    : COrvaModelessDialog(s_bCompact ? 11107 : 11105, pWnd), m_nFadeTime(s_nFadeTime)
{
  SetHelpContext(20181);
}

CCrossfadeCutDialog::~CCrossfadeCutDialog() = default;

CWaveWnd* CCrossfadeCutDialog::Wave() const
{
  return GetWaveChart();
}

int CCrossfadeCutDialog::FadeFrames() const
{
  CWaveWnd* pWnd = Wave();
  // 10 ms at 44100 Hz is 441 frames. The product is 64-bit because the edit handler lets through
  // up to 1000000 ms before the range check.
  return pWnd ? int((long long)pWnd->GetSampleRate() * m_nFadeTime / 1000) : 0;
}

void CCrossfadeCutDialog::DoDataExchange(CDataExchange* pDX)
{
  // The compact form exchanges nothing, so UpdateData leaves it the fade time taken over in the
  // constructor.
  if (IsCompact()) return;
  DDX_Text(pDX, 1317, m_nFadeTime);
  DDV_MinMaxInt(pDX, m_nFadeTime, 0, 1000);
}

BOOL CCrossfadeCutDialog::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  if (!IsCompact()) {
    SendDlgItemMessage(1315, UDM_SETRANGE32, 0, 1000);
    UpdateSampleCount();
  }
  SetActiveChild(GetChart());
  return TRUE;
}

void CCrossfadeCutDialog::UpdateSampleCount()
{
  CWaveWnd* pWnd = Wave();
  if (pWnd && pWnd->HasBlock())
    m_strLength = FormatBlockLength(pWnd, pWnd->GetBlockEnd() - pWnd->GetBlockStart() + 1);
  if (!m_hWnd || IsCompact()) return;
  CString text;
  text.Format(5370, FadeFrames());
  SetDlgItemText(1319, text);
}

void CCrossfadeCutDialog::SetActiveChild(CChartWnd* pChart)
{
  CWaveWnd* pWnd = dynamic_cast<CWaveWnd*>(pChart);
  // Takes over the typed time before the base class is given the new window. A chart that is not a
  // wave window counts as none and leaves only Cancel enabled.
  if (Wave() && m_hWnd) UpdateData(TRUE);
  COrvaModelessDialog::SetActiveChild(pWnd);
  if (!m_hWnd) return;
  for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    ::EnableWindow(h, pWnd != nullptr || ::GetDlgCtrlID(h) == IDCANCEL);
  CString caption;
  if (pWnd) {
    UpdateSampleCount();
    CMainFrame* pFrame = GetMainFrame();
    caption.Format(5403, (LPCSTR)(pFrame ? pFrame->GetWindowFileName(pWnd) : pWnd->GetPathName()));
  } else {
    caption.LoadString(5404);
  }
  SetWindowText(caption);
}

void CCrossfadeCutDialog::OnChangeFadeTime()
{
  if (!m_hWnd || IsCompact()) return;
  CString text;
  GetDlgItemText(1317, text);
  char* pEnd = nullptr;
  unsigned long v = std::strtoul(text, &pEnd, 10);
  // Only a text that is a number to its end counts; an empty field or "12a" sets 0 and leaves the
  // shown count alone. UpdateData is not used here, as its range message would interrupt typing.
  BOOL bNumber = pEnd && pEnd != (LPCSTR)text && *pEnd == 0;
  m_nFadeTime = bNumber ? int(std::min<unsigned long>(v, 1000000)) : 0;
  if (bNumber) UpdateSampleCount();
}

void CCrossfadeCutDialog::OnPreview()
{
  if (!UpdateData(TRUE)) return;
  CWaveWnd* pWnd = Wave();
  if (!pWnd) return;
  if (!pWnd->HasBlock()) {
    ErrorBoxId(kSelectBlock);
    return;
  }
  int N = FadeFrames();
  PreviewCrossfadeCut(pWnd, &N);
}

void CCrossfadeCutDialog::OnOK()
{
  if (!UpdateData(TRUE)) return;
  CWaveWnd* pWnd = Wave();
  if (!pWnd) return;
  if (!pWnd->HasBlock()) {
    ErrorBoxId(kSelectBlock);
    return;
  }
  int N = FadeFrames();
  CrossfadeCutResult result = CrossfadeCut(pWnd, &N, -1, -1);
  if (result == crossfadeCutNoRoom) {
    // The tool stays open for another block or a shorter fade.
    ErrorBoxId(kNoRoom);
    return;
  }
  if (result != crossfadeCutDone) return;
  // The time is remembered only after a successful cut; the failures above leave the tool open.
  s_nFadeTime = m_nFadeTime;
  pWnd->Reload();
  COrvaModelessDialog::OnOK();
}

void CCrossfadeCutDialog::OnSysCommand(UINT nID, LPARAM lParam)
{
  // Windows uses the low four bits of the command itself, so they are masked off before the
  // comparison.
  switch (nID & 0xFFF0) {
    case SC_MINIMIZE:
      s_nFadeTime = m_nFadeTime;
      // Set before the switch, because the constructor picks the template from this flag.
      s_bCompact = TRUE;
      SwitchToolForm(this, ID_TOOLBOX_CROSSFADE_CUT);
      break;
    case SC_MAXIMIZE:
      s_bCompact = FALSE;
      SwitchToolForm(this, ID_TOOLBOX_CROSSFADE_CUT);
      break;
    default:
      Default();
      break;
  }
}
