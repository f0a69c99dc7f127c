// CDeClickPage: the DeClick processor's record as three rows of controls.
#include "processors/DeClickPage.h"

#include "platform/afxwin/Controls.h"
#include "platform/afxwin/DataExchange.h"
#include "processors/DeClickProcessParams.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Shows three DeClick settings as rows in which a check box, level list, value field and bar
// describe the same number, and converts them to and from the processor's record. ShowRowValue
// starts from a value, UpdateRow from a chosen level and SyncRow from a bar position; each brings
// the row's other members into line. Handlers first read the controls with UpdateData(TRUE),
// because the later write-back would otherwise overwrite pending input. Control ids are computed
// from the row number, so their regular spacing must be kept.
enum : int {
  IDC_FIRST_CHECK = 1253,  // then the row's level 1254, value 1255 and bar 1256; rows 4 ids apart
  IDC_ALARM = 1308,
  IDC_ALARM_SPIN = 1309,
  IDC_DEFAULT = 1310,
  IDC_MUSIC = 1265,
  IDC_SPEECH = 1266,
  ROW_STEP = 4,
  BAR_MAX = 60,
  DEFAULT_ALARM = 60,
};

// The points must rise strictly: ShowRowValue searches them in order and divides by the gap
// between neighbours.
struct DECLICKROW {
  float points[7];   // at bar positions 0, 10, .. 60
  int nOffItem;      // the level item that switches the row off
  int nNormalItem;   // the item a check gives
  int nLevelOffset;  // 1 where "off" is item 0
  const char* items[6];
};

// The order is smoothing, post-filter, outlier, matching the arrays in SetParameters. Item texts
// are in list order, since the item numbers serve as selection indices.
const DECLICKROW g_rows[CDeClickPage::ROW_COUNT] = {
  {{0.0f, 0.005f, 0.01f, 0.05f, 0.1f, 0.2f, 0.4f},
   0,
   3,
   1,
   {"off", "very small", "small", "normal", "large", "very large"}},
  {{0.0f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f},
   0,
   3,
   1,
   {"off", "very small", "small", "normal", "large", "very large"}},
  {{3.0f, 3.1f, 3.3f, 3.5f, 4.0f, 6.0f, 10.0f},
   5,
   2,
   0,
   {"very small", "small", "normal", "large", "very large", "off"}},
};

// Row 2 gives 1253 + 4 * 2 = 1261.
int CheckId(int nRow)
{
  return IDC_FIRST_CHECK + ROW_STEP * nRow;
}
int LevelId(int nRow)
{
  return CheckId(nRow) + 1;
}
int ValueId(int nRow)
{
  return CheckId(nRow) + 2;
}
int BarId(int nRow)
{
  return CheckId(nRow) + 3;
}

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CDeClickPage, CProcessPage)
  ON_CONTROL_RANGE(BN_CLICKED, 1253, 1261, OnCheck)
  ON_CONTROL_RANGE(CBN_SELCHANGE, 1254, 1262, OnLevel)
  ON_WM_HSCROLL()
  ON_BN_CLICKED(IDC_DEFAULT, OnDefault)
  ON_BN_CLICKED(IDC_MUSIC, OnAnyChange)
  ON_BN_CLICKED(IDC_SPEECH, OnAnyChange)
  ON_CONTROL(EN_CHANGE, IDC_ALARM, OnAlarmChange)
END_MESSAGE_MAP()
// clang-format on

CDeClickPage::CDeClickPage(CWnd* pParent) : CProcessPage(IDD, pParent) {}

// The lists are filled before any selection is transferred, because entries are selected by index.
BOOL CDeClickPage::OnInitDialog()
{
  CProcessPage::OnInitDialog();
  for (int r = 0; r < ROW_COUNT; ++r)
    for (const char* item : g_rows[r].items)
      ::SendDlgItemMessageA(m_hWnd, LevelId(r), CB_ADDSTRING, 0, LPARAM(item));
  for (int r = 0; r < ROW_COUNT; ++r) ShowRowValue(r, m_fValue[r]);
  ::SendDlgItemMessageA(m_hWnd, IDC_ALARM_SPIN, UDM_SETRANGE32, 1, 100);
  // Needed for rows shown as off, since ShowRowValue returns for them without updating the
  // controls.
  UpdateData(FALSE);
  return TRUE;
}

void CDeClickPage::DoDataExchange(CDataExchange* pDX)
{
  CProcessPage::DoDataExchange(pDX);
  DDX_Text(pDX, ValueId(ROW_OUTLIER), m_fValue[ROW_OUTLIER]);
  DDX_CBIndex(pDX, LevelId(ROW_OUTLIER), m_nCombo[ROW_OUTLIER]);
  DDX_Scroll(pDX, BarId(ROW_OUTLIER), m_nScroll[ROW_OUTLIER]);
  DDX_Check(pDX, CheckId(ROW_OUTLIER), m_nCheck[ROW_OUTLIER]);
  DDX_Check(pDX, CheckId(ROW_POSTFILTER), m_nCheck[ROW_POSTFILTER]);
  DDX_Check(pDX, CheckId(ROW_SMOOTHING), m_nCheck[ROW_SMOOTHING]);
  for (int r : {ROW_POSTFILTER, ROW_SMOOTHING}) {
    DDX_Text(pDX, ValueId(r), m_fValue[r]);
    DDX_CBIndex(pDX, LevelId(r), m_nCombo[r]);
    DDX_Scroll(pDX, BarId(r), m_nScroll[r]);
  }
  DDX_Text(pDX, IDC_ALARM, m_nAlarmLength);
  // Stays directly behind its DDX call, as a refusal returns the focus to the control exchanged
  // last.
  DDV_MinMaxInt(pDX, m_nAlarmLength, 1, 100);
  DDX_Radio(pDX, IDC_MUSIC, m_nMode);
}

BOOL CDeClickPage::GetParameters(CProcessParams& params)
{
  auto* pRecord = dynamic_cast<CDeClickProcessParams*>(&params);
  // With an open page, input that fails the exchange returns FALSE before the record is changed;
  // without a window the members are used as they are.
  if (!pRecord || (m_hWnd && !UpdateData(TRUE))) return FALSE;
  CDeClickParams& p = pRecord->m_params;
  p.m_nInitialised = 1;
  // A radio group without a selection gives -1, and the record then keeps its mode.
  if (m_nMode >= 0) p.m_bSpeechMusic = SHORT(m_nMode);
  p.m_bDetectAnew = 1;
  p.m_nReserved = 1;
  // The record stores "off" flags, the reverse of the check boxes.
  p.m_bDetectionOff = m_nCheck[ROW_OUTLIER] ? 0 : 1;
  p.m_fSmoothing = m_fValue[ROW_SMOOTHING];
  p.m_fThreshold = m_fValue[ROW_OUTLIER];
  p.m_fPostFilterThreshold = m_fValue[ROW_POSTFILTER];
  p.m_fPostFilterStepDown = -0.005f;
  p.m_fPostFilterStepUp = 0.0005f;
  p.m_fPreEmphasis = 0.0f;
  p.m_bSmoothingOff = m_nCheck[ROW_SMOOTHING] ? 0 : 1;
  p.m_bPostFilterOff = m_nCheck[ROW_POSTFILTER] ? 0 : 1;
  p.m_nMaxAlarmLength = SHORT(m_nAlarmLength);
  return TRUE;
}

BOOL CDeClickPage::SetParameters(const CProcessParams& params)
{
  auto* pRecord = dynamic_cast<const CDeClickProcessParams*>(&params);
  if (!pRecord) return FALSE;
  const CDeClickParams& p = pRecord->m_params;
  m_nMode = p.m_bSpeechMusic ? 1 : 0;
  m_nAlarmLength = p.m_nMaxAlarmLength;
  const BOOL bOff[ROW_COUNT] = {p.m_bSmoothingOff, p.m_bPostFilterOff, p.m_bDetectionOff};
  const float fValue[ROW_COUNT] = {p.m_fSmoothing, p.m_fPostFilterThreshold, p.m_fThreshold};
  for (int r = 0; r < ROW_COUNT; ++r) {
    // A switched-off row, or one without a value, shows off.
    BOOL bOn = !bOff[r] && fValue[r] > 0.0f;
    // With an open page, -1 lies below each row's first point and so selects the off branch of
    // ShowRowValue. Without a window the exact value is kept until the dialog is built.
    if (m_hWnd)
      ShowRowValue(r, bOn ? fValue[r] : -1.0f);
    else
      m_fValue[r] = bOn ? fValue[r] : 0.0f;
  }
  if (m_hWnd) UpdateData(FALSE);
  return TRUE;
}

void CDeClickPage::ShowRowValue(int nRow, float fValue)
{
  const float* P = g_rows[nRow].points;
  // Written as a negation so that a value that is not a number also shows as off. In the outlier
  // row, anything below 3.0 does.
  if (!(fValue >= P[0])) {
    m_nCheck[nRow] = 0;
    m_nCombo[nRow] = g_rows[nRow].nOffItem;
    m_fValue[nRow] = 0.0f;
    ShowBar(nRow, FALSE);
    return;
  }
  // Stays in force for values at or beyond the last point, so an outlier value of 12 is shown as
  // 10.
  int p = BAR_MAX;
  for (int j = 0; j < 6; ++j)
    if (P[j] <= fValue && fValue < P[j + 1]) {
      // Interpolates within the segment; the small addend stops rounding errors from dropping a
      // value one position. Smoothing 0.03 lies halfway between 0.01 and 0.05, which gives 5 + 20
      // = 25.
      p = int((fValue - P[j] + 0.00001) / (P[j + 1] - P[j]) * 10.0) + 10 * j;
      break;
    }
  m_nCheck[nRow] = 1;
  // Sets the bar's range before SyncRow transfers a position into it.
  ShowBar(nRow, TRUE);
  SyncRow(nRow, p);
}

void CDeClickPage::UpdateRow(int nRow)
{
  const DECLICKROW& row = g_rows[nRow];
  BOOL bOn = m_nCombo[nRow] >= 0 && m_nCombo[nRow] != row.nOffItem;
  m_nCheck[nRow] = bOn ? 1 : 0;
  ShowBar(nRow, bOn);
  if (bOn) {
    // "normal" is item 3 with offset 1 for smoothing and item 2 with offset 0 for the outlier row.
    // Both give level 2, hence point 3 and bar position 30.
    int nLevel = std::clamp(m_nCombo[nRow] - row.nLevelOffset, 0, 4);
    m_fValue[nRow] = row.points[nLevel + 1];
    m_nScroll[nRow] = 10 * (nLevel + 1);
  } else {
    m_fValue[nRow] = 0.0f;
  }
  UpdateData(FALSE);
}

void CDeClickPage::SyncRow(int nRow, int nPos)
{
  const DECLICKROW& row = g_rows[nRow];
  const float* P = row.points;
  nPos = std::clamp(nPos, 0, int(BAR_MAX));
  int k = nPos / 10;
  // Position 25 gives k = 2 and 0.01 + 0.04 * 5 / 10 = 0.03 for smoothing. At 60 there is no
  // following point, so the last one is taken directly.
  m_fValue[nRow] = k >= 6 ? P[6] : float(P[k] + (P[k + 1] - P[k]) * float(nPos % 10) / 10.0f);
  // Picks the nearest level: 25 to 34 give level 2, and the ends are clamped to the smallest and
  // largest.
  m_nCombo[nRow] = std::clamp((nPos - 5) / 10, 0, 4) + row.nLevelOffset;
  m_nScroll[nRow] = nPos;
  if (m_hWnd) UpdateData(FALSE);
}

void CDeClickPage::ShowBar(int nRow, BOOL bOn)
{
  if (!m_hWnd) return;
  HWND hBar = ::GetDlgItem(m_hWnd, BarId(nRow));
  if (!hBar) return;
  if (bOn) ::SetScrollRange(hBar, SB_CTL, 0, BAR_MAX, FALSE);
  ::EnableWindow(hBar, bOn);
  ::ShowWindow(hBar, bOn ? SW_SHOW : SW_HIDE);
}

// The message map's id ranges also cover other controls of the rows. From 1253, id 1257 gives row
// 1, while 1254 is no multiple of 4 and gives -1.
int CDeClickPage::RowOfControl(int nID, int nFirst) const
{
  int d = nID - nFirst;
  if (d < 0 || d % ROW_STEP != 0 || d / ROW_STEP >= ROW_COUNT) return -1;
  return d / ROW_STEP;
}

void CDeClickPage::OnCheck(UINT nID)
{
  int r = RowOfControl(int(nID), IDC_FIRST_CHECK);
  if (r < 0 || !UpdateData(TRUE)) return;
  m_nCombo[r] = m_nCheck[r] ? g_rows[r].nNormalItem : g_rows[r].nOffItem;
  UpdateRow(r);
  NotifyChanged();
}

void CDeClickPage::OnLevel(UINT nID)
{
  int r = RowOfControl(int(nID), IDC_FIRST_CHECK + 1);
  if (r < 0 || !UpdateData(TRUE)) return;
  UpdateRow(r);
  NotifyChanged();
}

void CDeClickPage::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
  int r = pScrollBar && pScrollBar->m_hWnd
            ? RowOfControl(::GetDlgCtrlID(pScrollBar->m_hWnd), IDC_FIRST_CHECK + 3)
            : -1;
  if (r >= 0) {
    HWND hBar = pScrollBar->m_hWnd;
    int p = ScrolledPosition(::GetScrollPos(hBar, SB_CTL), nSBCode, nPos);
    p = std::clamp(p, 0, int(BAR_MAX));
    ::SetScrollPos(hBar, SB_CTL, p, TRUE);
    // The bar has already been moved, so the exchange reads its new position; SyncRow then derives
    // value and level from it.
    if (UpdateData(TRUE)) SyncRow(r, p);
    NotifyChanged();
  }
  CProcessPage::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CDeClickPage::OnDefault()
{
  // Only the length is set: the other controls may hold changes not yet taken into the members.
  m_nAlarmLength = DEFAULT_ALARM;
  ::SetDlgItemInt(m_hWnd, IDC_ALARM, UINT(m_nAlarmLength), TRUE);
  // The new text equals m_nAlarmLength, so OnAlarmChange does not report it and the notice is sent
  // here.
  NotifyChanged();
}

// Typing and the arrows: a length within 1..100 is passed on; another text is drawn red until it
// is valid again (the exchange then refuses it with the framework's message).
void CDeClickPage::OnAlarmChange()
{
  // Setting the text while the dialog is being built also raises this event.
  if (!m_bInitialised) return;
  char buf[16] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_ALARM, buf, sizeof buf);
  char* pEnd = nullptr;
  long n = std::strtol(buf, &pEnd, 10);
  // The whole text must be a number: an empty field and "12a" are both refused.
  if (pEnd == buf || *pEnd != '\0' || n < 1 || n > 100) {
    AddHighlight(IDC_ALARM);
    return;
  }
  RemoveHighlight(IDC_ALARM);
  if (n != m_nAlarmLength) NotifyChanged();
}
