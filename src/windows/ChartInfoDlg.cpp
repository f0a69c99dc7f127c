#include "windows/ChartInfoDlg.h"

#include "windows/ChartHost.h"

namespace {
const int kRowHeight = 10;
const int kWidth = 88;
}  // namespace

BEGIN_MESSAGE_MAP(CChartInfoDlg, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CChartInfoDlg::CChartInfoDlg(UINT nTemplate) : m_nTemplate(nTemplate) {}

const CChartInfoDlg::Row* CChartInfoDlg::Rows() const
{
  static const Row mono[] = {{"t:", 101}, {"FS:", 102}, {"S(t):", 106}, {"BS:", 103}, {"BE:", 104}};
  static const Row stereo[] = {{"t:", 101},    {"FS:", 102}, {"L(t):", 106},
                               {"R(t):", 107}, {"BS:", 103}, {"BE:", 104}};
  static const Row binary[] = {{"t:", 101}, {"FS:", 102}, {"BS:", 103}, {"BE:", 104}};
  return m_nTemplate == IDD_INFOBAR_STEREO ? stereo : m_nTemplate == IDD_INFOBAR_BINARY ? binary : mono;
}

int CChartInfoDlg::RowCount() const
{
  return m_nTemplate == IDD_INFOBAR_STEREO ? 6 : m_nTemplate == IDD_INFOBAR_BINARY ? 4 : 5;
}

CSize CChartInfoDlg::GetFrameSize(BOOL bWithBlock) const
{
  // The two block fields share one row.
  int nRows = RowCount() - 2 + (bWithBlock ? 1 : 0);
  return CSize(kWidth, nRows * kRowHeight + 4 + (bWithBlock ? 1 : 0));
}

BOOL CChartInfoDlg::Create(CWnd* pParent)
{
  CSize size = GetFrameSize(FALSE);
  LPCSTR lpszClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  return CreateEx(0, lpszClass, "", WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS, 0, 0, size.cx, size.cy,
                  pParent->GetSafeHwnd(), (HMENU)(UINT_PTR)m_nTemplate);
}

void CChartInfoDlg::SetField(int nID, LPCSTR lpszText)
{
  CString& field = m_fields[nID];
  if (field == lpszText) return;
  field = lpszText;
  if (m_hWnd) Invalidate();
}

CString CChartInfoDlg::GetField(int nID) const
{
  auto it = m_fields.find(nID);
  return it == m_fields.end() ? CString() : it->second;
}

void CChartInfoDlg::OnPaint()
{
  PAINTSTRUCT ps;
  CDC* pDC = BeginPaint(&ps);
  CFont font;
  font.CreateFont(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Small Fonts");
  CFont* pOldFont = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(0, 0, 0));
  const Row* rows = Rows();
  int n = RowCount();
  int y = 1;
  for (int i = 0; i < n; ++i) {
    const Row& row = rows[i];
    if (row.nID == 104) continue;  // on the row of 103
    CString text = GetField(row.nID);
    if (row.nID == 103) {
      CString end = GetField(104);
      if (text.IsEmpty() && end.IsEmpty()) break;
      pDC->TextOut(2, y, CString("BS:"));
      pDC->TextOut(16, y, text);
      pDC->TextOut(46, y, CString("BE:"));
      pDC->TextOut(60, y, end);
    } else {
      pDC->TextOut(2, y, CString(row.lpszLabel));
      pDC->TextOut(26, y, text);
    }
    y += kRowHeight;
  }
  pDC->SelectObject(pOldFont);
  EndPaint(&ps);
}
