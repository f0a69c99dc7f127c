/*
 * Runs dialogs whose push buttons are painted from their caption text and which can be dragged by
 * their client area. A draw request goes from OnDrawItem to DrawOwnerButton, which reads the
 * caption, picks the normal or the alternate bitmap cache by m_alternate, and hands the result to
 * DrawMarkupButton. A drag lives in m_bDragging and m_rcDrag between messages: OnLButtonDown
 * starts it, OnMouseMove shifts an outline, and release, Esc or loss of the mouse all finish in
 * EndDrag. The free functions work on a bare window handle, so other windows can use them too.
 */
#include "ui/OwnerDialog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/Text.h"
#include "resources/ProgramResources.h"
#include "ui/CaptionMarkup.h"
#include "ui/ProgramState.h"
#include "ui/SysColorBitmap.h"
#include "ui/TimeTexts.h"

namespace {

// Returns at most nMax characters, since the count given to GetWindowTextA includes the closing
// zero. An absent control gives an empty text.
CString ItemText(HWND hParent, int nID, int nMax)
{
  char buf[128] = {};
  HWND hItem = GetDlgItem(hParent, nID);
  if (hItem) GetWindowTextA(hItem, buf, std::min<int>(nMax + 1, sizeof(buf)));
  return CString(buf);
}

bool IsKindChar(char c)
{
  return (c >= '!' && c <= '@') || c == '^' || c == '}';
}

// A child of hDlg that is an owner-drawn push button.
bool IsOwnerDrawnButtonOf(HWND hDlg, HWND hCtl)
{
  if (!hCtl || ::GetParent(hCtl) != hDlg) return false;
  char name[16] = {};
  ::GetClassNameA(hCtl, name, sizeof(name));
  // The button type is a number in the low style bits, not a set of flags, so it is masked out and
  // compared as a whole.
  return _stricmp(name, WC_BUTTON) == 0 && (::GetWindowLongA(hCtl, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}

// The window that had the keyboard before a drag took it (one drag at a time: it holds the mouse).
HWND g_hWndFocusBeforeDrag = nullptr;

}  // namespace

// Reads the number at the start of the text and reports whether more follows: "12 dB" gives 12 and
// TRUE, "abc" gives 0 and TRUE, an empty or absent item 0 and FALSE. 3000000000 gives 2147483647
// and TRUE.
int GetItemIntOf(HWND hParent, int nID, BOOL* pbTextFollows)
{
  CString text = ItemText(hParent, nID, 23);
  const char* s = text;
  char* end = nullptr;
  // strtoll sets errno only on failure, so an old ERANGE would otherwise flag a good number.
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  // A number past the int range is no number: it is clipped and flagged, never wrapped.
  const bool bOverflow = errno == ERANGE || v > INT_MAX || v < INT_MIN;
  if (pbTextFollows) *pbTextFollows = bOverflow || (end && *end != '\0');
  return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Writes up to six decimals without closing zeros: 2.5 becomes "2.500000" and then "2.5". The
// point stops the loop, so 100 keeps its own zeros.
void SetItemFloatOf(HWND hParent, int nID, float fValue)
{
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%f", double(fValue));
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  HWND hItem = GetDlgItem(hParent, nID);
  if (hItem) SetWindowTextA(hItem, s.c_str());
}

void TakeSecondPressOfOwnerButton(HWND hDlg, MSG* pMsg)
{
  // The button is pushed and acts as on any press (its control would only report a double click).
  if (pMsg->message == WM_LBUTTONDBLCLK && IsOwnerDrawnButtonOf(hDlg, pMsg->hwnd))
    pMsg->message = WM_LBUTTONDOWN;
}

WPARAM OwnerButtonClickOf(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
  // A double click that reached an owner-drawn button all the same (through a loop that does not
  // offer messages to the dialog first) is the click the dialog handles.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_DOUBLECLICKED && IsOwnerDrawnButtonOf(hDlg, HWND(lParam)))
    return MAKEWPARAM(LOWORD(wParam), BN_CLICKED);
  return wParam;
}

// ---- bitmap maps

COwnerButtonMap::~COwnerButtonMap()
{
  for (auto& kv : m_bitmaps) delete kv.second;
}

// Forgets the bitmap, so that the next GetBitmap reads the caption again; needed after a caption
// change, as the cache goes by id alone. An unknown id does nothing.
void COwnerButtonMap::Remove(UINT nID)
{
  auto it = m_bitmaps.find(nID);
  if (it != m_bitmaps.end()) {
    delete it->second;
    m_bitmaps.erase(it);
  }
}

// "*play+" gives the name "play+" with *pbPlain TRUE: only one leading mark is cut, and the "+"
// stays part of the resource name. A null caption gives an empty name.
CString COwnerButtonMap::BitmapName(LPCSTR lpszCaption, BOOL* pbPlain)
{
  std::string s = std::string(lpszCaption ? lpszCaption : "").substr(0, 31);
  if (!s.empty() && IsKindChar(s[0])) s.erase(0, 1);
  if (pbPlain) *pbPlain = !s.empty() && s.back() == '+';
  return CString(s.c_str());
}

// "*STOP" and "STOP" both give "STOPA", while "stop" loses its first letter and gives "topA".
CString COwnerButtonAltMap::BitmapName(LPCSTR lpszCaption)
{
  std::string s = std::string(lpszCaption ? lpszCaption : "").substr(0, 31);
  if (!s.empty() && !(s[0] >= 'A' && s[0] <= 'Z')) s.erase(0, 1);
  return CString((s + "A").c_str());
}

CBitmap* COwnerButtonMap::Load(UINT nID, const CString& strName, BOOL bPlain)
{
  // The object is kept even when the resource is missing: it then draws nothing.
  CBitmap* pBitmap = new CBitmap;
  if (bPlain) {
    HBITMAP h = LoadProgramBitmap(strName);
    if (h) pBitmap->Attach(h);
  } else {
    LoadSysColorBitmap(pBitmap, strName);
  }
  // The entry is overwritten without a delete, so Load may run only for an id not yet in the map;
  // both GetBitmap versions look first.
  m_bitmaps[nID] = pBitmap;
  return pBitmap;
}

CBitmap* COwnerButtonMap::GetBitmap(UINT nID)
{
  auto it = m_bitmaps.find(nID);
  if (it != m_bitmaps.end()) return it->second;
  char caption[32] = {};
  GetDlgItemTextA(m_pDialog->m_hWnd, int(nID), caption, sizeof(caption));
  BOOL bPlain = FALSE;
  CString name = BitmapName(caption, &bPlain);
  return Load(nID, name, bPlain);
}

CBitmap* COwnerButtonAltMap::GetBitmap(UINT nID)
{
  auto it = m_bitmaps.find(nID);
  if (it != m_bitmaps.end()) return it->second;
  char caption[32] = {};
  GetDlgItemTextA(m_pDialog->m_hWnd, int(nID), caption, sizeof(caption));
  return Load(nID, BitmapName(caption), FALSE);
}

// ---- the dialog

BEGIN_MESSAGE_MAP(COwnerDialog, CDialog)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_DRAWITEM()
ON_WM_ACTIVATE()
ON_COMMAND(IDYES, OnYesCommand)
ON_COMMAND(IDNO, OnNoCommand)
END_MESSAGE_MAP()

COwnerDialog::COwnerDialog(UINT nIDTemplate, CWnd* pParent, BOOL bCentre, int nStyle, POINT* pSavedPos)
    : CDialog(nIDTemplate, pParent),
      m_bitmaps(this),
      m_altBitmaps(this),
      m_bCentre(bCentre),
      m_nStyle(nStyle),
      m_pSavedPos(pSavedPos)
{
}

COwnerDialog::COwnerDialog() : m_bitmaps(this), m_altBitmaps(this) {}

COwnerDialog::~COwnerDialog()
{
  // The window goes while the bitmap maps still exist, so no late draw request can reach deleted
  // bitmaps. Overrides of a derived class no longer run at this point.
  if (m_hWnd) DestroyWindow();
}

BOOL COwnerDialog::Create(UINT nIDTemplate, CWnd* pParent, BOOL bCentre, BOOL bDrag, POINT* pPos)
{
  return CreateNamed(MAKEINTRESOURCE(nIDTemplate), pParent, bCentre, bDrag, pPos);
}

BOOL COwnerDialog::CreateNamed(LPCSTR lpszTemplate, CWnd* pParent, BOOL bCentre, BOOL bDrag, POINT* pPos)
{
  // Set before creation, because OnInitDialog runs inside CDialog::Create and already reads
  // m_bCentre.
  m_bCentre = bCentre;
  m_bDrag = bDrag;
  OrvaLoadProgramResources();
  BOOL bResult = CDialog::Create(lpszTemplate, pParent);
  if (bResult) {
    if (m_bCentre)
      CenterOnParent();
    else if (pPos)
      SetWindowPos(nullptr, pPos->x, pPos->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  return bResult;
}

// The saved position is read here and not in the constructor, so the POINT behind m_pSavedPos must
// still exist when the dialog opens.
BOOL COwnerDialog::OnInitDialog()
{
  BOOL bResult = CDialog::OnInitDialog();
  if (m_bCentre)
    CenterOnParent();
  else if (m_pSavedPos)
    SetWindowPos(nullptr, m_pSavedPos->x, m_pSavedPos->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return bResult;
}

// Centres first, then pushes the result back onto the screen. Across a 1024 pixel screen, a 300
// wide dialog over a window from 900 to 1100 would start at 850 and end at 1150, so it starts at
// 724.
POINT COwnerDialog::CentredPosition(const RECT& ref, int w, int h, int cxScreen, int cyScreen)
{
  int x = ref.left + (ref.right - ref.left) / 2 - w / 2;
  if (x < 0)
    x = 0;
  else if (x + w > cxScreen)
    x = cxScreen - w;
  int y = ref.top + (ref.bottom - ref.top) / 2 - h / 2;
  if (y < 0)
    y = 0;
  else if (y + h > cyScreen)
    y = cyScreen - h;
  return POINT{x, y};
}

void COwnerDialog::CenterOnParent()
{
  // The window the dialog was made for (a wave window), before the top-level window that owns it.
  HWND hRef = m_pParentWnd && ::IsWindow(m_pParentWnd->m_hWnd) ? m_pParentWnd->m_hWnd : nullptr;
  if (!hRef) hRef = ::GetWindow(m_hWnd, GW_OWNER);
  if (!hRef) hRef = ::GetParent(m_hWnd);
  if (!hRef) hRef = ::GetDesktopWindow();
  RECT ref, me;
  ::GetWindowRect(hRef, &ref);
  GetWindowRect(&me);
  HDC hdc = ::GetDC(nullptr);
  int cx = GetDeviceCaps(hdc, HORZRES), cy = GetDeviceCaps(hdc, VERTRES);
  ::ReleaseDC(nullptr, hdc);
  POINT p = CentredPosition(ref, me.right - me.left, me.bottom - me.top, cx, cy);
  SetWindowPos(nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void COwnerDialog::SetItemInt(int nID, int nValue)
{
  char buf[16];
  std::snprintf(buf, sizeof(buf), "%d", nValue);
  ::SetDlgItemTextA(m_hWnd, nID, buf);
}

int COwnerDialog::GetItemInt(int nID, BOOL* pbTextFollows)
{
  return GetItemIntOf(m_hWnd, nID, pbTextFollows);
}

void COwnerDialog::SetItemFloat(int nID, float fValue)
{
  SetItemFloatOf(m_hWnd, nID, fValue);
}

float COwnerDialog::GetItemFloat(int nID)
{
  return float(GetDlgItemFloat(m_hWnd, nID));
}

// Takes effect at once through the globals; the kept id lets OnActivate set them again when the
// dialog becomes active.
void COwnerDialog::SetHelpContext(int nID)
{
  m_nHelpId = nID;
  g_nHelpKind = 1;
  g_nHelpId = nID;
}

void COwnerDialog::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
  // The default keeps the focus: saved on leaving, back on the same control on return.
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  if (!m_nHelpId) return;
  if (nState == WA_INACTIVE) {
    g_nHelpKind = 0;
  } else {
    g_nHelpKind = 1;
    g_nHelpId = m_nHelpId;
  }
}

// Chooses between the normal and the alternate bitmap through m_alternate; the flat look comes
// from m_flat instead. An id is entered only once, so a single FALSE undoes repeated TRUE calls.
// Nothing is repainted here: the change shows at the button's next draw.
void COwnerDialog::SetButtonFlat(UINT nID, BOOL bOn)
{
  auto it = std::find(m_alternate.begin(), m_alternate.end(), WORD(nID));
  if (bOn && it == m_alternate.end())
    m_alternate.push_back(WORD(nID));
  else if (!bOn && it != m_alternate.end())
    m_alternate.erase(it);
}

void COwnerDialog::RemoveButtonBitmap(UINT nID)
{
  m_bitmaps.Remove(nID);
  m_altBitmaps.Remove(nID);
}

void COwnerDialog::DrawOwnerButton(int nID, LPDRAWITEMSTRUCT pDis)
{
  char caption[128] = {};
  ::GetDlgItemTextA(m_hWnd, nID, caption, sizeof(caption));
  HBITMAP hBitmap = nullptr;
  BOOL bFlat = FALSE;
  if (caption[0] && caption[1] != '@') {
    // The '*' is looked for until the normal bitmap is cached, which GetBitmap does below; the id
    // then stays in m_flat even if the caption changes.
    if (!m_bitmaps.Has(UINT(nID)) && caption[0] == '*' &&
        std::find(m_flat.begin(), m_flat.end(), WORD(nID)) == m_flat.end())
      m_flat.push_back(WORD(nID));
    bFlat = std::find(m_flat.begin(), m_flat.end(), WORD(nID)) != m_flat.end();
    bool bAlternate = std::find(m_alternate.begin(), m_alternate.end(), WORD(nID)) != m_alternate.end();
    CBitmap* pBitmap = bAlternate ? m_altBitmaps.GetBitmap(UINT(nID)) : m_bitmaps.GetBitmap(UINT(nID));
    hBitmap = pBitmap ? (HBITMAP)pBitmap->m_hObject : nullptr;
  }
  DrawMarkupButton(pDis, caption, hBitmap, bFlat, m_bFocusFrame);
}

void COwnerDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  DrawOwnerButton(nIDCtl, lpDrawItemStruct);
}

void COwnerDialog::OnYes()
{
  EndDialog(IDYES);
}

void COwnerDialog::OnNo()
{
  EndDialog(IDNO);
}

void COwnerDialog::OnYesCommand()
{
  OnYes();
}

void COwnerDialog::OnNoCommand()
{
  OnNo();
}

// Inverts the border pixels by XOR with white, so a second call with the same m_rcDrag restores
// them. Calls must therefore pair up, with the rectangle unchanged in between.
void COwnerDialog::DrawDragOutline()
{
  // In the parent case m_rcDrag holds the parent's client coordinates, otherwise screen
  // coordinates, and the device context must match.
  HWND hTarget = m_bDragInParent ? ::GetParent(m_hWnd) : nullptr;
  HDC hdc = ::GetDC(hTarget);
  HPEN hPen = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(hdc, hPen);
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  int oldRop = SetROP2(hdc, R2_XORPEN);
  Rectangle(hdc, m_rcDrag.left, m_rcDrag.top, m_rcDrag.right, m_rcDrag.bottom);
  SetROP2(hdc, oldRop);
  SelectObject(hdc, oldPen);
  SelectObject(hdc, oldBrush);
  DeleteObject(hPen);
  ::ReleaseDC(hTarget, hdc);
}

LRESULT COwnerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  return CDialog::WindowProc(message, OwnerButtonClickOf(m_hWnd, message, wParam, lParam), lParam);
}

void COwnerDialog::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (!m_bDrag || m_bDragging) return;
  ClientToScreen(&point);
  GetWindowRect(&m_rcDrag);
  HWND hParent = ::GetParent(m_hWnd);
  if (m_bDragInParent && hParent) {
    ::ScreenToClient(hParent, (POINT*)&m_rcDrag.left);
    ::ScreenToClient(hParent, (POINT*)&m_rcDrag.right);
    // ClipCursor wants screen coordinates, hence the mapping of both corners; the pointer then
    // cannot leave the parent's client area.
    RECT rcClip;
    ::GetClientRect(hParent, &rcClip);
    ::MapWindowPoints(hParent, nullptr, (POINT*)&rcClip, 2);
    ::ClipCursor(&rcClip);
  }
  m_ptDragLast = point;
  m_bDragging = TRUE;
  SetCapture();
  // The keys come here during the drag, so that Esc can end it; the owner of the focus gets it back.
  g_hWndFocusBeforeDrag = ::GetFocus();
  // A focus already inside the dialog stays, because the keys of its children pass
  // PreTranslateMessage too.
  if (g_hWndFocusBeforeDrag != m_hWnd && !::IsChild(m_hWnd, g_hWndFocusBeforeDrag)) ::SetFocus(m_hWnd);
  DrawDragOutline();
}

void COwnerDialog::OnMouseMove(UINT, CPoint point)
{
  if (!m_bDragging) return;
  ClientToScreen(&point);
  // The outline is erased at the old place before the rectangle moves; shifting first would leave
  // the old lines behind. A pointer going from (300,200) to (310,195) moves it by 10 and -5.
  DrawDragOutline();
  OffsetRect(&m_rcDrag, point.x - m_ptDragLast.x, point.y - m_ptDragLast.y);
  m_ptDragLast = point;
  DrawDragOutline();
}

void COwnerDialog::EndDrag(BOOL bAccept)
{
  if (!m_bDragging) return;
  // Cleared first: ReleaseCapture below sends WM_CAPTURECHANGED at once, and OnCaptureChanged
  // would otherwise cancel the drag a second time.
  m_bDragging = FALSE;
  DrawDragOutline();
  if (bAccept) SetWindowPos(nullptr, m_rcDrag.left, m_rcDrag.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::ClipCursor(nullptr);
  // After a lost capture another window may hold the mouse, and it must keep it.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  const HWND hFocus = g_hWndFocusBeforeDrag;
  g_hWndFocusBeforeDrag = nullptr;
  if (hFocus && hFocus != ::GetFocus() && ::IsWindow(hFocus)) ::SetFocus(hFocus);
}

void COwnerDialog::OnLButtonUp(UINT, CPoint)
{
  EndDrag(TRUE);
}

void COwnerDialog::OnCaptureChanged(CWnd* pWnd)
{
  // A lost capture cancels the drag.
  if (m_bDragging && pWnd != this) EndDrag(FALSE);
}

BOOL COwnerDialog::PreTranslateMessage(MSG* pMsg)
{
  TakeSecondPressOfOwnerButton(m_hWnd, pMsg);
  if (m_bDragging && pMsg->message == WM_KEYDOWN) {
    if (pMsg->wParam == VK_ESCAPE) EndDrag(FALSE);
    return TRUE;  // keys other than Esc do nothing during a drag
  }
  return CDialog::PreTranslateMessage(pMsg);
}
