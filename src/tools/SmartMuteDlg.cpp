/*
 * Runs the mute tool on the block of the bound wave window. ReadParams turns the block and the
 * form's fields into m_params, which both Preview and Process use. Playing happens inside
 * OnPreview, which does not return until it ends; m_bPlaying makes the other handlers hold back
 * until then, and rebinding or closing first asks the playback to stop. Settings live in statics
 * so that they survive a change between the full and compact forms.
 */
#include "tools/SmartMuteDlg.h"

#include "platform/afxwin/CmdUI.h"
#include "shell/MainFrame.h"
#include "tools/EditToolForms.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CSmartMuteDlg, COrvaModelessDialog)

BEGIN_MESSAGE_MAP(CSmartMuteDlg, COrvaModelessDialog)
ON_BN_CLICKED(1318, OnPreview)
ON_CONTROL(EN_CHANGE, 1317, OnChangeFadeTime)
ON_BN_CLICKED(1320, OnLeftEdgeLeft)
ON_BN_CLICKED(1321, OnLeftEdgeRight)
ON_BN_CLICKED(1322, OnRightEdgeLeft)
ON_BN_CLICKED(1323, OnRightEdgeRight)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

int CSmartMuteDlg::s_nFadeTime = 0;
// Holds 0 for left, 1 for right and 2 for both, in the order of the radio buttons from 1371.
int CSmartMuteDlg::s_nChannel = 0;
CSmartMuteParams CSmartMuteDlg::s_params;
BOOL CSmartMuteDlg::s_bCompact = FALSE;

namespace {
const UINT kSelectBlock = 5366;
}

void CSmartMuteDlg::OnSmartMute(CWaveWnd* pWnd)
{
  OpenBlockTool(pWnd, RUNTIME_CLASS(CSmartMuteDlg),
                [](CWaveWnd* p) -> COrvaModelessDialog* { return new CSmartMuteDlg(p); });
}

CSmartMuteDlg::CSmartMuteDlg(CWaveWnd* pWnd)
    : COrvaModelessDialog(s_bCompact ? 11103 : 351, pWnd),
      m_nFadeTime(s_nFadeTime),
      m_nChannel(s_nChannel),
      m_params(s_params),
      m_pWave(pWnd)
{
  SetHelpContext(20179);
}

CSmartMuteDlg::~CSmartMuteDlg()
{
  // The installed filter holds a pointer to m_params in this object and must not outlive it.
  if (m_bPlaying && m_pWave) m_pWave->RemovePlayFilter(SmartMutePlayFilter, &m_params);
}

void CSmartMuteDlg::DoDataExchange(CDataExchange* pDX)
{
  // The compact form has no such fields; leaving early keeps the remembered values, and UpdateData
  // still succeeds.
  if (IsCompact()) return;
  DDX_Text(pDX, 1316, m_strLength);
  DDX_Text(pDX, 1317, m_nFadeTime);
  DDV_MinMaxInt(pDX, m_nFadeTime, 0, 1000);
  DDX_Radio(pDX, 1371, m_nChannel);
}

BOOL CSmartMuteDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  if (!IsCompact()) {
    SendDlgItemMessage(1315, UDM_SETRANGE32, 0, 1000);
    UpdateRangeText();
    if (m_pWave)
      for (int id = 1371; id <= 1373; ++id)
        if (CWnd* pItem = GetDlgItem(id)) pItem->EnableWindow(m_pWave->IsStereo());
    UpdateSampleCount();
  }
  SetActiveChild(m_pWave);
  return TRUE;
}

void CSmartMuteDlg::UpdateRangeText()
{
  // Both block ends are inclusive: 100 to 199 is 100 frames. Without a block the previous text
  // stays.
  if (m_pWave && m_pWave->HasBlock())
    m_strLength = FormatBlockLength(m_pWave, m_pWave->GetBlockEnd() - m_pWave->GetBlockStart() + 1);
  if (m_hWnd && !IsCompact()) SetDlgItemText(1316, m_strLength);
}

void CSmartMuteDlg::UpdateSampleCount()
{
  if (!m_hWnd || IsCompact() || !m_pWave) return;
  CString text;
  // At 44100 Hz, 5 ms gives 220 frames, the half being dropped; the product is 64-bit because a
  // typed time can reach 1000000.
  text.Format(5370, int((long long)m_pWave->GetSampleRate() * m_nFadeTime / 1000));
  SetDlgItemText(1319, text);
}

void CSmartMuteDlg::OnSync(int)
{
  UpdateSampleCount();
  UpdateRangeText();
}

void CSmartMuteDlg::SetActiveChild(CChartWnd* pChart)
{
  CWaveWnd* pWnd = dynamic_cast<CWaveWnd*>(pChart);
  if (m_bPlaying && pWnd != m_pWave && m_pWave) {
    // The preview's window stays bound until its playback returns.
    m_pWave->StopPlaying();
    return;
  }
  // Takes over what was typed for the old window before the binding changes.
  if (m_pWave && m_hWnd) UpdateData(TRUE);
  m_pWave = pWnd;
  if (m_hWnd) {
    // Without a window everything but Cancel is disabled.
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      ::EnableWindow(h, pWnd != nullptr || ::GetDlgCtrlID(h) == IDCANCEL);
    CString caption;
    if (pWnd) {
      UpdateRangeText();
      // Has to follow the loop above, which enabled the channel buttons for mono files too.
      if (!IsCompact())
        for (int id = 1371; id <= 1373; ++id)
          if (CWnd* pItem = GetDlgItem(id)) pItem->EnableWindow(pWnd->IsStereo());
      UpdateSampleCount();
      CMainFrame* pFrame = GetMainFrame();
      caption.Format(5383, (LPCSTR)(pFrame ? pFrame->GetWindowFileName(pWnd) : pWnd->GetPathName()));
    } else {
      caption.LoadString(5384);
    }
    SetWindowText(caption);
  }
  COrvaModelessDialog::SetActiveChild(pWnd);
}

void CSmartMuteDlg::OnChangeFadeTime()
{
  if (!m_hWnd || IsCompact()) return;
  CString text;
  GetDlgItemText(1317, text);
  char* pEnd = nullptr;
  unsigned long v = std::strtoul(text, &pEnd, 10);
  // An empty field or trailing letters count as no number: the time becomes 0 and the shown frame
  // count stays. The cap makes the value fit an int; the 0 to 1000 limit is enforced by the data
  // exchange.
  BOOL bNumber = pEnd && pEnd != (LPCSTR)text && *pEnd == 0;
  m_nFadeTime = bNumber ? int(std::min<unsigned long>(v, 1000000)) : 0;
  if (bNumber) UpdateSampleCount();
}

BOOL CSmartMuteDlg::ReadParams()
{
  if (!m_pWave || !UpdateData(TRUE)) return FALSE;
  m_params.nStart = m_pWave->GetBlockStart();
  // The block's last frame is muted too, as Smart cut removes it.
  m_params.nEnd = m_pWave->GetBlockEnd() + 1;
  int F = int((long long)m_pWave->GetSampleRate() * m_nFadeTime / 1000);
  // The fade may be at most half the block: 220 frames on a block of 300 become 150.
  if (m_params.nEnd - m_params.nStart < 2 * F) F = (m_params.nEnd - m_params.nStart) / 2;
  m_params.nFade = F;
  m_params.nChannel = m_nChannel;
  s_params = m_params;
  s_nFadeTime = m_nFadeTime;
  s_nChannel = m_nChannel;
  return TRUE;
}

void CSmartMuteDlg::MoveEdge(int nButton)
{
  if (!m_pWave) return;
  if (!m_pWave->HasBlock()) {
    ErrorBoxId(kSelectBlock);
    return;
  }
  if (!UpdateData(TRUE)) return;
  const BOOL bStereo = m_pWave->IsStereo();
  // Crossings of two channels seldom coincide, so one channel has to be chosen.
  if (bStereo && m_nChannel == 2) {
    ErrorBoxId(5380);
    return;
  }
  const int S = m_pWave->GetBlockStart(), E = m_pWave->GetBlockEnd();
  // Half a second, 22050 frames at 44100 Hz.
  const int nRange = int(m_pWave->GetSampleRate() * 0.5);
  const int nChannel = bStereo ? m_nChannel : 0;
  const int nLength = m_pWave->GetLength();
  // nLimit repeats the end value FindZeroCrossing returns when it finds nothing. The formulas here
  // and there must stay the same, or a failed search would move the edge.
  int z = 0, nLimit = 0;
  switch (nButton) {
    case 1320:
      if (S <= 0) return;
      z = FindZeroCrossing(m_pWave, S, -1, nRange, nChannel);
      nLimit = std::max(0, S - nRange);
      break;
    case 1321:
      z = FindZeroCrossing(m_pWave, S, +1, nRange, nChannel);
      nLimit = int(std::min<long long>((long long)S + nRange, nLength));
      break;
    case 1322:
      z = FindZeroCrossing(m_pWave, E, -1, nRange, nChannel);
      nLimit = std::max(0, E - nRange);
      break;
    default:
      if (E >= nLength - 1) return;
      z = FindZeroCrossing(m_pWave, E, +1, nRange, nChannel);
      nLimit = int(std::min<long long>((long long)E + nRange, nLength));
      break;
  }
  if (z == nLimit)
    ErrorBoxId(5381);
  else if (nButton <= 1321)
    m_pWave->SetBlock(z, E, Redraw::yes);
  else
    m_pWave->SetBlock(S, z, Redraw::yes);
  UpdateSampleCount();
  UpdateRangeText();
}

void CSmartMuteDlg::OnPreview()
{
  // The button doubles as Stop; this call is nested inside the Play call of the first press, which
  // does the tidying up.
  if (m_bPlaying) {
    if (m_pWave) m_pWave->StopPlaying();
    return;
  }
  if (!m_pWave) return;
  if (!m_pWave->HasBlock()) {
    ErrorBoxId(kSelectBlock);
    return;
  }
  if (!ReadParams()) return;
  CWaveWnd* pWnd = m_pWave;
  const int nRate = pWnd->GetSampleRate();
  // One second of context on each side, cut at the file's ends.
  const int nFirst = std::max(0, m_params.nStart - nRate);
  const int nLast = int(std::min<long long>((long long)m_params.nEnd + nRate, pWnd->GetLength()));
  pWnd->AddPlayFilter(SmartMutePlayFilter, &m_params);
  m_bPlaying = TRUE;
  if (!IsCompact()) SetDlgItemText(1318, "#@&Stop");
  pWnd->Play(nFirst, nLast);
  // Has to come before the window can be destroyed below, as the filter's context is a member of
  // this object.
  pWnd->RemovePlayFilter(SmartMutePlayFilter, &m_params);
  m_bPlaying = FALSE;
  // No member is touched after DestroyWindow.
  if (m_bCloseAfterPreview) {
    DestroyWindow();
    return;
  }
  SetDlgItemText(1318, "#@&Preview");
  if (CWnd* pButton = GetDlgItem(1318)) pButton->Invalidate();
}

void CSmartMuteDlg::OnOK()
{
  if (!m_pWave || m_bPlaying) return;
  if (!m_pWave->HasBlock()) {
    ErrorBoxId(kSelectBlock);
    return;
  }
  if (!ReadParams()) return;
  CWaveWnd* pWnd = m_pWave;
  // The whole file is passed as range; SmartMuteFile narrows it to the block and its fades. The
  // window is reloaded whatever the result, since a cancelled mute has already changed some
  // frames.
  SmartMute(pWnd, 0, pWnd->GetLength(), m_params);
  pWnd->Reload();
  SetActiveChild(pWnd);
}

void CSmartMuteDlg::OnCancel()
{
  if (m_bPlaying) {
    // The preview's loop still runs inside OnPreview: the tool goes when it returns.
    m_bCloseAfterPreview = TRUE;
    if (m_pWave) m_pWave->StopPlaying();
    return;
  }
  COrvaModelessDialog::OnCancel();
}

void CSmartMuteDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
  // The low four bits of a system command are used by Windows itself.
  switch (nID & 0xFFF0) {
    case SC_MINIMIZE:
      // Stores the fields in the statics, from which the compact form starts.
      ReadParams();
      s_bCompact = TRUE;
      SwitchToolForm(this, ID_TOOLBOX_SMART_MUTE);
      break;
    case SC_MAXIMIZE:
      s_bCompact = FALSE;
      SwitchToolForm(this, ID_TOOLBOX_SMART_MUTE);
      break;
    default:
      Default();
      break;
  }
}
