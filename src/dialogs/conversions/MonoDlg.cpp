/*
 * Lets the user set the balance and inversions for a mono conversion and runs it on a range.
 * Settings move between three places: the history record, the members and the controls. SetParams
 * and GetParams join record and members, while DoDataExchange joins members and controls. The
 * scroll handler keeps bar, m_nBalance and the two percentage texts in step.
 */
#include "dialogs/conversions/MonoDlg.h"

#include <algorithm>
#include <cstdio>

#include "dialogs/conversions/ChannelConversion.h"
#include "dialogs/conversions/ConversionHistory.h"
#include "platform/afxwin/DataExchange.h"
#include "windows/WaveWnd.h"

namespace {
enum {
  kTemplateId = 11077,
  kHelpId = 20158,
  IDC_BALANCE = 1287,
  IDC_INVERT_LEFT = 1288,
  IDC_INVERT_RIGHT = 1289,
  IDC_RIGHT_SHARE = 1306,
  IDC_LEFT_SHARE = 1307
};
}

BEGIN_MESSAGE_MAP(CMonoDlg, CProcessDlg)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CMonoDlg::CMonoDlg(CWaveWnd* pSource) : CHistoryParamsDlg(kTemplateId, pSource, NewMonoItem(), NewMonoItem())
{
  SetHelpContext(kHelpId);
  // Fills only the members, as there is no window yet; the data exchange at initialisation carries
  // them to the controls.
  SetParams(&MonoDefaults());
}

CMonoDlg::~CMonoDlg() = default;

void CMonoDlg::DoDataExchange(CDataExchange* pDX)
{
  CProcessDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BALANCE, m_balanceBar);
  DDX_Scroll(pDX, IDC_BALANCE, m_nBalance);
  DDX_Check(pDX, IDC_INVERT_LEFT, m_bInvertLeft);
  DDX_Check(pDX, IDC_INVERT_RIGHT, m_bInvertRight);
}

BOOL CMonoDlg::OnInitDialog()
{
  CProcessDlg::OnInitDialog();
  // Comes after the base call, during which the data exchange attaches m_balanceBar. That exchange
  // set the position before this range existed, so the position is set again.
  m_balanceBar.SetScrollRange(0, 100, FALSE);
  m_balanceBar.SetScrollPos(m_nBalance, TRUE);
  ShowShares();
  return TRUE;
}

void CMonoDlg::ShowShares()
{
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", 100 - m_nBalance);
  SetDlgItemText(IDC_LEFT_SHARE, text);
  std::snprintf(text, sizeof text, "%d%%", m_nBalance);
  SetDlgItemText(IDC_RIGHT_SHARE, text);
}

void CMonoDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  // Messages of other scroll bars go straight to the base class.
  if (pScrollBar && pScrollBar->m_hWnd == ::GetDlgItem(m_hWnd, IDC_BALANCE)) {
    int nPosition = m_balanceBar.GetScrollPos();
    switch (nSBCode) {
      case SB_LINELEFT:
        nPosition -= 1;
        break;
      case SB_LINERIGHT:
        nPosition += 1;
        break;
      case SB_PAGELEFT:
        nPosition -= 10;
        break;
      case SB_PAGERIGHT:
        nPosition += 10;
        break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        // nPos carries a position only for the two thumb codes; the other moves are counted from
        // the bar's present position.
        nPosition = int(nPos);
        break;
      default:
        break;
    }
    // A page right from 95 gives 105 and stops at 100. The bar does not move by itself, so the new
    // position has to be set here.
    nPosition = std::clamp(nPosition, 0, 100);
    m_balanceBar.SetScrollPos(nPosition, TRUE);
    m_nBalance = nPosition;
    ShowShares();
  }
  CProcessDlg::OnHScroll(nSBCode, nPos, pScrollBar);
}

CHistoryItem* CMonoDlg::GetDefaults()
{
  return &MonoDefaults();
}

void CMonoDlg::ShowParams(CHistoryItem* pParams)
{
  // Reads the controls first, so with a null pParams, which SetParams ignores, the user's present
  // entries are shown again rather than older member values.
  if (!UpdateData(TRUE)) return;
  SetParams(pParams);
  UpdateData(FALSE);
  ShowShares();
}

void CMonoDlg::SetParams(CHistoryItem* pParams)
{
  if (!pParams) return;
  const MONORECORD r = RecordOf<MONORECORD>(*pParams);
  // A stored balance of 130 becomes 100, which keeps both shares within 0 to 100; the inversions
  // are reduced to 0 or 1 for the check boxes.
  m_nBalance = std::clamp<int>(r.nBalance, 0, 100);
  m_bInvertLeft = r.bInvertLeft != 0;
  m_bInvertRight = r.bInvertRight != 0;
}

CHistoryItem* CMonoDlg::GetParams(CHistoryItem* pParams)
{
  if (pParams) {
    const MONORECORD r{m_nBalance, m_bInvertLeft, m_bInvertRight};
    pParams->Load(&r);
  }
  return pParams;
}

int CMonoDlg::RunProcess(int nFirst, int nLast)
{
  if (!UpdateData(TRUE)) return 0;
  // The null call-back and parent give a progress dialog without a parent; the range limits are
  // clamped by ConvertToMono.
  return ConvertToMono(m_pSource->GetWaveFile(), m_result, m_nBalance, m_bInvertLeft, m_bInvertRight, nFirst,
                       nLast, nullptr, nullptr);
}
