/*
 * Implements the static control: filled rectangles, frames, etched lines, text, bitmaps, icons and
 * owner-drawn areas, chosen by the window's style. StaticProc finds the window's StaticState,
 * offers the message to CtlPaintAndFontMessage together with Paint, and handles what is left
 * itself. Paint reads style and text afresh from the window and takes font and image from the
 * state. A change of text, image or enabled state therefore just invalidates the window.
 */
#include "platform/user/ControlsPrivate.h"

namespace user {

namespace {

struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

// The picture is 28 x 24 pixels, inset within a 32 x 32 cell at (x, y).
void DrawIconPlaceholder(HDC hdc, int x, int y)
{
  // Icons have no pixels of their own here: a small window picture stands for one.
  FillSys(hdc, x + 2, y + 4, x + 30, y + 28, COLOR_WINDOW);
  FillSys(hdc, x + 2, y + 4, x + 30, y + 9, COLOR_ACTIVECAPTION);
  RECT frame = {x + 2, y + 4, x + 30, y + 28};
  FrameRect(hdc, &frame, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

void Paint(HWND h, StaticState* s, HDC hdc)
{
  RECT rc;
  GetClientRect(h, &rc);
  DWORD style = StyleOf(h);
  // The type is a number within the masked bits, not a set of flags, so it is compared whole;
  // modifiers such as SS_CENTERIMAGE are tested separately.
  DWORD type = style & SS_TYPEMASK;
  switch (type) {
    case SS_BLACKRECT:
      FillSys(hdc, rc, COLOR_3DDKSHADOW);
      return;
    case SS_GRAYRECT:
      FillSys(hdc, rc, COLOR_BTNSHADOW);
      return;
    case SS_WHITERECT:
      FillSys(hdc, rc, COLOR_BTNHIGHLIGHT);
      return;
    case SS_BLACKFRAME:
      FrameRect(hdc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW));
      return;
    case SS_GRAYFRAME:
      FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
      return;
    case SS_WHITEFRAME:
      FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      return;
    case SS_ETCHEDFRAME:
      DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT);
      return;
    case SS_ETCHEDHORZ:
      DrawEdge(hdc, &rc, EDGE_ETCHED, BF_TOP);
      return;
    case SS_ETCHEDVERT:
      DrawEdge(hdc, &rc, EDGE_ETCHED, BF_LEFT);
      return;
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT dis = {};
      dis.CtlType = ODT_STATIC;
      dis.CtlID = UINT(GetDlgCtrlID(h));
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = IsWindowEnabled(h) ? 0 : ODS_DISABLED;
      dis.hwndItem = h;
      dis.hDC = hdc;
      dis.rcItem = rc;
      // The parent does the whole drawing here: neither background nor text is drawn before or
      // after.
      if (HWND parent = GetParent(h)) SendMessageA(parent, WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
      return;
    }
    default:
      break;
  }
  HBRUSH hbr = ControlBrush(h, hdc, WM_CTLCOLORSTATIC);
  FillRect(hdc, &rc, hbr);
  if (type == SS_BITMAP) {
    if (s->image) {
      BITMAP bm = {};
      GetObjectA(s->image, sizeof bm, &bm);
      HDC mem = CreateCompatibleDC(hdc);
      HGDIOBJ old = SelectObject(mem, s->image);
      int x = 0, y = 0;
      if (style & SS_CENTERIMAGE) {
        // A client area 100 wide and a bitmap 40 wide give x = 30. A bitmap 140 wide gives -20,
        // which cuts both sides equally.
        x = (rc.right - bm.bmWidth) / 2;
        y = (rc.bottom - bm.bmHeight) / 2;
      }
      BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      // The bitmap must leave the memory DC before the DC goes, since it outlives this paint.
      SelectObject(mem, old);
      DeleteDC(mem);
    }
  } else if (type == SS_ICON) {
    if (s->image &&
        !DrawIconImage(hdc, 0, 0, (HICON)s->image, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)))
      DrawIconPlaceholder(hdc, 0, 0);
  } else {
    std::string text;
    if (Wnd* w = FromHandle(h)) text = w->text;
    UINT fmt = DT_EXPANDTABS;
    switch (type) {
      case SS_CENTER:
        fmt |= DT_CENTER | DT_WORDBREAK;
        break;
      case SS_RIGHT:
        fmt |= DT_RIGHT | DT_WORDBREAK;
        break;
      case SS_LEFTNOWORDWRAP:
      case SS_SIMPLE:
        fmt |= DT_LEFT | DT_SINGLELINE;
        break;
      default:
        fmt |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
    // DT_VCENTER works on single-line text, so word breaking has to be taken out again.
    if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
    HGDIOBJ old = SelectObject(hdc, FontOf(s->font));
    SetBkMode(hdc, TRANSPARENT);
    if (IsWindowEnabled(h))
      DrawTextA(hdc, text.c_str(), -1, &rc, fmt);
    else
      DrawDisabledText(hdc, text.c_str(), rc, fmt);
    SelectObject(hdc, old);
  }
  if (style & SS_SUNKEN) DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
  StaticState* s = CtlStateFor<StaticState>(h, msg);
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  LRESULT handled = 0;
  if (CtlPaintAndFontMessage(h, msg, wParam, lParam, s, Paint, handled)) return handled;
  switch (msg) {
    case WM_NCDESTROY:
      FreeCtlState<StaticState>(h);
      return DefWindowProcA(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse passes through to the window beneath, so a label does not
      // block clicks.
      return (StyleOf(h) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_SETTEXT: {
      // DefWindowProc stores the new text first; the repaint then reads it.
      LRESULT r = DefWindowProcA(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      if (StyleOf(h) & SS_NOTIFY) NotifyParent(h, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_LBUTTONDOWN:
      if (StyleOf(h) & SS_NOTIFY) NotifyParent(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(h) & SS_NOTIFY) NotifyParent(h, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
      HANDLE old = s->image;
      // STM_SETICON carries the handle in wParam; STM_SETIMAGE has the image type there and the
      // handle in lParam.
      s->image = (HANDLE)(msg == STM_SETICON ? wParam : lParam);
      s->imageType = msg == STM_SETICON ? IMAGE_ICON : UINT(wParam);
      InvalidateRect(h, nullptr, TRUE);
      // The former image goes back to the caller and is not deleted here, so freeing it is the
      // caller's business.
      return (LRESULT)old;
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      return (LRESULT)s->image;
    default:
      return DefWindowProcA(h, msg, wParam, lParam);
  }
}

}  // namespace user
