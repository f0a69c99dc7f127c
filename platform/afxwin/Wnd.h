// CWnd: a C++ object joined to a window handle, with messages handled through message maps.
//
// Every window created through CWnd::Create/CreateEx (and every window attached with SubclassWindow)
// has AfxWndProc as its procedure: a message goes to WindowProc, which looks it up in the object's
// message map and its bases (OnWndMsg) and otherwise passes it on with DefWindowProc: to the
// procedure the window had before (m_pfnSuper: a class procedure, a control's) or ::DefWindowProc.
// A handler reaches that default processing for the message being handled with Default().
//
// WM_COMMAND goes to OnCommand, which routes it with OnCmdMsg (ON_COMMAND, ON_CONTROL, ON_BN_CLICKED,
// ON_COMMAND_RANGE entries); WM_NOTIFY goes to OnNotify (ON_NOTIFY entries). When the window is gone
// (WM_NCDESTROY), the object is detached and PostNcDestroy is called; frames delete themselves there.
//
//   class CMyWnd : public CWnd {
//     afx_msg void OnPaint();
//     afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
//     DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//     ON_WM_PAINT()
//     ON_WM_LBUTTONDOWN()
//   END_MESSAGE_MAP()
#pragma once

#include "platform/afx/CmdTarget.h"
#include "platform/afx/String.h"
#include "platform/afxwin/Dc.h"
#include "platform/afxwin/Rect.h"
#include "platform/user/Dialog.h"
#include "platform/user/WinUser.h"

// Forward declarations are enough here because these types appear only as pointers in signatures.
// Code that uses their members must include their own headers.
class CScrollBar;
class CFrameWnd;
class CMenu;
class CDataExchange;
struct CCreateContext;

#ifndef BN_CLICKED
// ON_BN_CLICKED needs this value even when the platform headers leave it out; the guard lets an
// earlier definition stand.
#define BN_CLICKED 0
#endif

// Posted to frames when the application is idle, so that controls update their command states.
#define WM_IDLEUPDATECMDUI 0x0363

// ---- message map entries of windows

#define ORVA_ON_WM(message, sig, type, memberFxn) \
  {message, 0, 0, 0, sig, AfxCastHandler<AFX_PMSG>(static_cast<type>(&ThisClass::memberFxn)), nullptr},

// An entry pairs a signature code with the matching member pointer type. The static_cast to that
// type makes a handler with wrong parameters fail to compile; AfxCastHandler then erases the type,
// so at run time the AfxSig_ code alone tells how to call it. Change the two together, or the
// handler is called with the wrong arguments.
#define ON_WM_CREATE() ORVA_ON_WM(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_NCCREATE() ORVA_ON_WM(WM_NCCREATE, AfxSig_bs, BOOL (CWnd::*)(LPCREATESTRUCT), OnNcCreate)
#define ON_WM_DESTROY() ORVA_ON_WM(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() ORVA_ON_WM(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_PAINT() ORVA_ON_WM(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
#define ON_WM_NCPAINT() ORVA_ON_WM(WM_NCPAINT, AfxSig_vv, void (CWnd::*)(), OnNcPaint)
#define ON_WM_CLOSE() ORVA_ON_WM(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_SYSCOLORCHANGE() ORVA_ON_WM(WM_SYSCOLORCHANGE, AfxSig_vv, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_CANCELMODE() ORVA_ON_WM(WM_CANCELMODE, AfxSig_vv, void (CWnd::*)(), OnCancelMode)
// WM_SIZE packs the client size into lParam, width in the low word and height in the high word:
// 0x00C80140 means cx = 320 and cy = 200.
#define ON_WM_SIZE() ORVA_ON_WM(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
// The coordinates are signed, since a window left of or above the primary monitor has negative
// ones; hence int parameters rather than UINT.
#define ON_WM_MOVE() ORVA_ON_WM(WM_MOVE, AfxSig_vii, void (CWnd::*)(int, int), OnMove)
#define ON_WM_TIMER() ORVA_ON_WM(WM_TIMER, AfxSig_vt, void (CWnd::*)(UINT_PTR), OnTimer)
// Shared by client and non-client mouse messages, whose arguments differ in meaning. Client
// messages give MK_ key flags and client coordinates. The ON_WM_NC... ones give a hit-test code
// (HTCAPTION and so on) and screen coordinates, so a point from one kind must be converted before
// it is compared with the other.
#define ORVA_ON_MOUSE(message, memberFxn) \
  ORVA_ON_WM(message, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), memberFxn)
#define ON_WM_MOUSEMOVE() ORVA_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() ORVA_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() ORVA_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() ORVA_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() ORVA_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() ORVA_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() ORVA_ON_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() ORVA_ON_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() ORVA_ON_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_NCMOUSEMOVE() ORVA_ON_MOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() ORVA_ON_MOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() ORVA_ON_MOUSE(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() ORVA_ON_MOUSE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() ORVA_ON_MOUSE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
// The three arguments are the key or character, the repeat count (low word of lParam) and the
// flags (high word). With lParam 0x001E0001 the count is 1 and the flags are 0x001E, a scan code
// with no extended, previous-state or release bit set.
#define ORVA_ON_KEY(message, memberFxn) \
  ORVA_ON_WM(message, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), memberFxn)
#define ON_WM_KEYDOWN() ORVA_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() ORVA_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() ORVA_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() ORVA_ON_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() ORVA_ON_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() ORVA_ON_KEY(WM_SYSCHAR, OnSysChar)
// The argument is the window that loses the focus, and for WM_KILLFOCUS the one that gains it.
// Either can be null, for instance when the other window does not exist, so test it before use.
#define ON_WM_SETFOCUS() ORVA_ON_WM(WM_SETFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() ORVA_ON_WM(WM_KILLFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() \
  ORVA_ON_WM(WM_CAPTURECHANGED, AfxSig_vW, void (CWnd::*)(CWnd*), OnCaptureChanged)
// WM_ACTIVATE carries the state in the low word of wParam, the minimized flag in the high word and
// the other window in lParam, so the handler's argument order is not the message's.
#define ON_WM_ACTIVATE() ORVA_ON_WM(WM_ACTIVATE, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ACTIVATEAPP() ORVA_ON_WM(WM_ACTIVATEAPP, AfxSig_vbt, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
#define ON_WM_NCACTIVATE() ORVA_ON_WM(WM_NCACTIVATE, AfxSig_bb, BOOL (CWnd::*)(BOOL), OnNcActivate)
#define ON_WM_ERASEBKGND() ORVA_ON_WM(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
// nPos has a meaning just for SB_THUMBPOSITION and SB_THUMBTRACK, and the message holds 16 bits of
// it. For ranges above 65535 read nTrackPos with GetScrollInfo instead. WM_HSCROLL has a null
// control handle when the window's own bar is scrolled.
#define ON_WM_HSCROLL() \
  ORVA_ON_WM(WM_HSCROLL, AfxSig_vwwS, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() \
  ORVA_ON_WM(WM_VSCROLL, AfxSig_vwwS, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
// WM_DRAWITEM and WM_MEASUREITEM share one signature code although their structures differ: both
// pass a control id and a pointer, and the static_cast has already checked the pointer type.
#define ON_WM_DRAWITEM() \
  ORVA_ON_WM(WM_DRAWITEM, AfxSig_vOWNER, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() \
  ORVA_ON_WM(WM_MEASUREITEM, AfxSig_vOWNER, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
// The returned brush paints the control's background, and the system does not delete it. Keep it
// in a member or use a stock brush; one created anew for a message leaks.
#define ON_WM_CTLCOLOR() ORVA_ON_WM(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
// TRUE tells the system that the cursor has been set and stops further processing. With FALSE the
// class cursor can replace the one the handler chose.
#define ON_WM_SETCURSOR() \
  ORVA_ON_WM(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_NCHITTEST() ORVA_ON_WM(WM_NCHITTEST, AfxSig_lp, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
// The handler edits the structure in place. For an overlapped window this message comes even
// before WM_NCCREATE, so a handler must not rely on what OnCreate sets up.
#define ON_WM_GETMINMAXINFO() \
  ORVA_ON_WM(WM_GETMINMAXINFO, AfxSig_vs, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_WINDOWPOSCHANGING() \
  ORVA_ON_WM(WM_WINDOWPOSCHANGING, AfxSig_vs, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() \
  ORVA_ON_WM(WM_WINDOWPOSCHANGED, AfxSig_vs, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
// The system uses the low four bits of nID itself, so mask them before comparing: 0xF012 & 0xFFF0
// gives 0xF010, which is SC_MOVE.
#define ON_WM_SYSCOMMAND() ORVA_ON_WM(WM_SYSCOMMAND, AfxSig_vwl_w, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_PARENTNOTIFY() \
  ORVA_ON_WM(WM_PARENTNOTIFY, AfxSig_vwl_w, void (CWnd::*)(UINT, LPARAM), OnParentNotify)
// The handler owns the HDROP and must release it with DragFinish when it has read the names.
#define ON_WM_DROPFILES() ORVA_ON_WM(WM_DROPFILES, AfxSig_vD, void (CWnd::*)(HDROP), OnDropFiles)
#define ON_WM_MOUSEACTIVATE() \
  ORVA_ON_WM(WM_MOUSEACTIVATE, AfxSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_ENABLE() ORVA_ON_WM(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_SHOWWINDOW() ORVA_ON_WM(WM_SHOWWINDOW, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
// The point is in screen coordinates. A menu asked for from the keyboard arrives with (-1, -1), so
// the handler has to choose a place itself.
#define ON_WM_CONTEXTMENU() \
  ORVA_ON_WM(WM_CONTEXTMENU, AfxSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
// The delta is a signed high word, which is why it is a short: wParam 0xFF880008 means flags 8
// (MK_CONTROL) and zDelta -120, one notch toward the user. The point is in screen coordinates,
// unlike that of the button messages.
#define ON_WM_MOUSEWHEEL() \
  ORVA_ON_WM(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_GETDLGCODE() ORVA_ON_WM(WM_GETDLGCODE, AfxSig_wv, UINT (CWnd::*)(), OnGetDlgCode)
// When bCalcValidRects is FALSE, lParam points to a single RECT and not to the whole structure, so
// rgrc[0] is then the one member that may be touched.
#define ON_WM_NCCALCSIZE() \
  ORVA_ON_WM(WM_NCCALCSIZE, AfxSig_vbn, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
#define ON_WM_INITMENU() ORVA_ON_WM(WM_INITMENU, AfxSig_vM, void (CWnd::*)(CMenu*), OnInitMenu)
#define ON_WM_INITMENUPOPUP() \
  ORVA_ON_WM(WM_INITMENUPOPUP, AfxSig_vMwb, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
// nFlags 0xFFFF together with a null menu means that the menu has closed; a status line should go
// back to its idle text then.
#define ON_WM_MENUSELECT() \
  ORVA_ON_WM(WM_MENUSELECT, AfxSig_vwwh, void (CWnd::*)(UINT, UINT, HMENU), OnMenuSelect)
// The message has the window being deactivated in wParam and the one being activated in lParam.
// The handler takes them the other way round, after a flag that tells whether this window is the
// one activated.
#define ON_WM_MDIACTIVATE() \
  ORVA_ON_WM(WM_MDIACTIVATE, AfxSig_vbWW, void (CWnd::*)(BOOL, CWnd*, CWnd*), OnMDIActivate)

// afx_msg LRESULT memberFxn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) \
  ORVA_ON_WM(message, AfxSig_lwl, LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn)
// The number comes from RegisterWindowMessage at run time, so it cannot be a constant in the
// table. The entry holds the AFX_REGISTERED_MESSAGE marker and the address of the variable, which
// must therefore outlive the map and be filled in before the message can match.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                          \
  {AFX_REGISTERED_MESSAGE,                                                                          \
   0,                                                                                               \
   0,                                                                                               \
   0,                                                                                               \
   AfxSig_lwl,                                                                                      \
   AfxCastHandler<AFX_PMSG>(static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn)), \
   &nMessageVariable},
// Notifications of controls through WM_COMMAND: afx_msg void memberFxn()
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                   \
  {WM_COMMAND, (UINT)(wNotifyCode),                                                              \
   (UINT)(id), (UINT)(id),                                                                       \
   AfxSig_vv,  static_cast<AFX_PMSG>(static_cast<void (ThisClass::*)()>(&ThisClass::memberFxn)), \
   nullptr},
// afx_msg void memberFxn(UINT nID)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                             \
  {WM_COMMAND, (UINT)(wNotifyCode),                                                                      \
   (UINT)(id), (UINT)(idLast),                                                                           \
   AfxSig_vw,  AfxCastHandler<AFX_PMSG>(static_cast<void (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn)), \
   nullptr},
// BN_CLICKED is 0, the same notify code that WM_COMMAND has for a menu item. A button and a menu
// item with one id therefore look alike to this entry.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// Notifications through WM_NOTIFY: afx_msg void memberFxn(NMHDR*, LRESULT*)
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                      \
  {WM_NOTIFY,                                                                                      \
   (UINT)(wNotifyCode),                                                                            \
   (UINT)(id),                                                                                     \
   (UINT)(id),                                                                                     \
   AfxSig_notify,                                                                                  \
   AfxCastHandler<AFX_PMSG>(static_cast<void (CWnd::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn)), \
   nullptr},
// afx_msg void memberFxn(UINT nID, NMHDR*, LRESULT*) for the controls id .. idLast
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                              \
  {WM_NOTIFY,                                                                                            \
   (UINT)(wNotifyCode),                                                                                  \
   (UINT)(id),                                                                                           \
   (UINT)(idLast),                                                                                       \
   AfxSig_notify_range,                                                                                  \
   AfxCastHandler<AFX_PMSG>(static_cast<void (CWnd::*)(UINT, NMHDR*, LRESULT*)>(&ThisClass::memberFxn)), \
   nullptr},

// The inline wrappers pass m_hWnd to Win32 unchecked, so they expect a window to be joined
// already. WindowProc, OnWndMsg, OnCommand, OnNotify and DefWindowProc are virtual, which lets a
// derived class step in at the stage it needs, before or after the message map.
class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  // Construction makes no window. Creation is a separate call because its messages go to virtual
  // functions and to the derived class's map, which work only once the derived object is fully
  // built.
  CWnd() = default;
  // Explicit, so that a bare HWND does not silently turn into another CWnd object where a const
  // CWnd& is expected.
  explicit CWnd(HWND hWnd);
  ~CWnd() override;

  // Null until a window is created or attached and again after it is gone. Use Attach and Detach
  // to change it: a plain assignment does not update the lookup from handle to object.
  HWND m_hWnd = nullptr;

  // Insert-after values of SetWindowPos.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  // Puts a topmost window back behind the topmost ones and in front of the rest; it does nothing
  // to a window that is not topmost.
  static const CWnd wndNoTopMost;

  operator HWND() const { return this ? m_hWnd : nullptr; }
  HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
  // Identity is the handle, not the object: two CWnd objects for one window are equal, and so are
  // two that have no window.
  bool operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
  bool operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

  // The object of a window: the permanent one when it has one, else a temporary object that lives
  // until the window is destroyed.
  static CWnd* PASCAL FromHandle(HWND hWnd);
  // Makes no temporary object, so null means that no permanent one belongs to this window. Use it
  // where the derived type matters, since a temporary object is a plain CWnd and must not be cast
  // to a control class.
  static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
  // Joins the object to a window without changing its procedure.
  BOOL Attach(HWND hWndNew);
  // The window lives on without the object. Detach before the object is destroyed when the window
  // has to outlast it.
  HWND Detach();
  // Joins the object to a window and gives it AfxWndProc; the old procedure handles the defaults.
  BOOL SubclassWindow(HWND hWnd);
  // The control must exist already, so call it from dialog initialization or later, with the
  // parent's window created.
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // Creation.
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
  // nIDorHMenu follows the style: a menu handle for an overlapped or popup window, the child id
  // for a WS_CHILD one.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x,
                        int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                        LPVOID lpParam = nullptr);
  // Takes corners where the overload above takes sizes: a rect of 10, 20, 110, 70 stands for a
  // window 100 wide and 50 high.
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  // Objects that delete themselves in PostNcDestroy are gone when this returns, so a caller must
  // not touch such an object afterwards.
  virtual BOOL DestroyWindow();
  // The place to alter class, styles or size before the window exists. FALSE gives up the
  // creation.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

  // Messages.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
  {
    // Returns after the receiver has handled the message, so pointers to locals are valid in
    // lParam. A window of another thread makes the caller wait for that thread. The A call means
    // that text in messages is ANSI.
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
  {
    // Returns before the message is handled: lParam must not point to a local. With a null m_hWnd
    // the message goes to the calling thread's queue and no window receives it.
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
  }
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
  static const MSG* PASCAL GetCurrentMessage();
  // TRUE means the message has been used up and must not be translated or dispatched; accelerators
  // and dialog keys work this way.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Offers a message to PreTranslateMessage of the windows from its own up to hWndStop.
  static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

  // Styles, text, ids.
  DWORD GetStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
  // Bits are removed first and then added, so a bit given in both ends up set. Frame changes show
  // up only after SetWindowPos with SWP_FRAMECHANGED, for which nFlags is meant.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  // Returns the former id, where 0 can be either a real id or a failure.
  int SetDlgCtrlID(int nID) { return int(::SetWindowLongA(m_hWnd, GWL_ID, nID)); }
  void SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
  int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const
  {
    // nMaxCount includes the terminating null: with a buffer of 5, "Hello" is cut to "Hell" and
    // the result is 4.
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
  }
  void GetWindowText(CString& rString) const;
  // Leaves out the terminating null, so a buffer needs one more character. The result can exceed
  // the real length but does not fall short of it.
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  // The control keeps using the font without owning it, so the CFont must outlive the control or
  // be replaced first.
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;

  // The tree.
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* SetParent(CWnd* pWndNewParent)
  {
    // A null parent makes the desktop the new parent. The call does not adjust WS_CHILD and
    // WS_POPUP; the caller changes those with ModifyStyle. The result is the former parent.
    return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
  }
  // GetParent is not a strict parent lookup: for a popup window ::GetParent yields the owner.
  CWnd* GetOwner() const;
  CWnd* GetTopLevelParent() const;
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  // Looks at direct children; GetDescendantWindow is for deeper ones. Unless the control has a
  // permanent object, the pointer is to a temporary one, so fetch it again rather than store it.
  CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
  CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
  CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
  CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
  BOOL IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd ? pWnd->m_hWnd : nullptr); }
  static CWnd* PASCAL GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

  // Geometry and state.
  void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
  // Left and top are 0 here, so right and bottom are the client width and height.
  void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
  void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
  {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, lpPoint, nCount);
  }
  // A RECT is laid out as two POINTs, left/top and right/bottom, hence the cast and the count of
  // 2. A null pwndTo converts to screen coordinates.
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
  {
    ::MapWindowPoints(m_hWnd, pwndTo ? pwndTo->m_hWnd : nullptr, (LPPOINT)lpRect, 2);
  }
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
  {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
  }
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
  {
    // Turns corners into a size: 10, 20, 110, 70 becomes x 10, y 20, width 100, height 50. For a
    // child window the position is relative to the parent's client area, so convert the result of
    // GetWindowRect first.
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
               bRepaint);
  }
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  // The result tells whether the window was visible before, not whether the call worked.
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  // Takes the ancestors into account: a child with WS_VISIBLE counts as hidden while its parent is
  // hidden.
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  // Nonzero means that the window was disabled before the call, which helps to restore the state
  // later.
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  // The caller must set lpwndpl->length to sizeof(WINDOWPLACEMENT) first; the wrapper does not
  // fill it in.
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
  void DragAcceptFiles(BOOL bAccept = TRUE);

  // Painting.
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  // Just adds to the update region; painting waits for WM_PAINT, which comes when the queue holds
  // nothing more urgent. Several calls thus end in one repaint. UpdateWindow forces it at once.
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
  void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE)
  {
    ::InvalidateRgn(m_hWnd, (HRGN)(pRgn ? pRgn->m_hObject : nullptr), bErase);
  }
  // A WM_PAINT handler that calls neither BeginPaint nor this leaves the region dirty, and
  // WM_PAINT keeps coming.
  void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
  void ValidateRgn(CRgn* pRgn) { ::ValidateRgn(m_hWnd, (HRGN)(pRgn ? pRgn->m_hObject : nullptr)); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
  {
    // When a region is given, the rectangle is ignored. The default flags erase and repaint before
    // the call returns.
    return ::RedrawWindow(m_hWnd, lpRectUpdate, (HRGN)(prgnUpdate ? prgnUpdate->m_hObject : nullptr), flags);
  }
  // Call it before BeginPaint, which validates the update region and leaves an empty rectangle to
  // read.
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
  // Switching drawing back on repaints nothing by itself; follow SetRedraw(TRUE) with Invalidate.
  void SetRedraw(BOOL bRedraw = TRUE) { SendMessage(WM_SETREDRAW, bRedraw, 0); }
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr)
  {
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
  }
  // The CDC is a temporary object that does not give the DC back. Pair the call with ReleaseDC on
  // the same thread.
  CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
  CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
  int ReleaseDC(CDC* pDC);
  // For WM_PAINT handlers, paired with EndPaint and the same PAINTSTRUCT. It validates the update
  // region and clips drawing to it.
  CDC* BeginPaint(LPPAINTSTRUCT lpPaint) { return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint)); }
  void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }

  // Menus.
  CMenu* GetMenu() const;
  // A menu that has been replaced no longer dies with the window, so its owner has to destroy it.
  BOOL SetMenu(CMenu* pMenu);
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  // With bRevert TRUE the system menu goes back to its default and there is no menu to return;
  // pass FALSE to get a copy that can be changed.
  CMenu* GetSystemMenu(BOOL bRevert) const;
  // Dialog items (the window as a dialog: platform/user/Dialog.h).
  void SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
  int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const
  {
    return int(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
  }
  int GetDlgItemText(int nID, CString& rString) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE)
  {
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
  }
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const
  {
    // A signed value comes back as UINT: "-5" gives 4294967291, so cast it to int. Without lpTrans
    // a 0 cannot be told from text that is no number.
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
  }
  void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
  UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
  // Unchecks the buttons from nIDFirst to nIDLast and checks nIDCheck, so the ids of a group must
  // be consecutive, with no foreign button between them.
  void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck)
  {
    ::CheckRadioButton(m_hWnd, nIDFirst, nIDLast, nIDCheck);
  }
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
  {
    return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
  }
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const
  {
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
  }
  CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const
  {
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
  }
  // Data exchange between the window's controls and its members (DoDataExchange with DDX_/DDV_);
  // FALSE when a check failed (the user has been told, the control has the focus).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // One function serves both directions, and pDX tells which: controls to members when saving,
  // members to controls otherwise. Call it through UpdateData, which supplies the CDataExchange.
  virtual void DoDataExchange(CDataExchange* pDX) {}
  // Window scroll bars.
  int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE)
  {
    return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw);
  }
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
  {
    ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
  }
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE)
  {
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
  }
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE)
  {
    // ::SetScrollInfo returns the thumb position and not a success flag, so the comparison lets
    // position 0 count as TRUE. The caller fills in cbSize and fMask here, unlike in
    // GetScrollInfo.
    return ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw) >= 0;
  }
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL)
  {
    // ::GetScrollInfo fails without the structure size and returns only the fields named in fMask,
    // so both are set here and overwrite what the caller put there.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
  }
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, int(nBar), bShow); }

  // Input, timers.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr)
  {
    // Without lpfnTimer the ticks arrive as WM_TIMER and reach OnTimer; with it the callback gets
    // them. Using an id again replaces that timer. nElapse is in milliseconds.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
  }
  // A WM_TIMER already in the queue is not removed, so OnTimer may still run once after this.
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  // The focus belongs to a thread's queue, so this is null while another thread's window has it.
  // GetActiveWindow has the same limit; GetForegroundWindow looks across threads.
  static CWnd* PASCAL GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* PASCAL GetCapture() { return FromHandle(::GetCapture()); }
  CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
  static CWnd* PASCAL GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  static CWnd* PASCAL GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
  static CWnd* PASCAL WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
  // Takes client coordinates, whereas WindowFromPoint takes screen ones. It also finds hidden and
  // disabled children, and gives the window itself when the point lies in it but on no child.
  CWnd* ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }

  // The procedure and its defaults.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE means handled, with the answer in *pResult; FALSE sends the message on to DefWindowProc.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Call this instead of Default() when the arguments have to differ from those received, because
  // Default() repeats the current message.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The low word of wParam is the id and the high word the notify code; lParam is the control, or
  // null for a menu or an accelerator. wParam 0x03000065 is id 101 with code 0x0300, EN_CHANGE.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // FALSE when the command's update handlers disable it (a menu or an accelerator command is then
  // dropped by OnCommand); TRUE when none answers.
  BOOL IsCommandEnabled(UINT nID);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Set up a control here if it may be joined with SubclassWindow: its WM_CREATE passed long
  // before the object was attached, so OnCreate does not run.
  virtual void PreSubclassWindow() {}
  // A control's own handling of the notifications its parent gets for it (WM_DRAWITEM,
  // WM_MEASUREITEM): the parent's default handlers pass them here; TRUE when handled.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) { return FALSE; }
  // The last call for the object, and so the place for "delete this" in classes made with new. The
  // default does nothing, because objects on the stack or inside others must not be deleted.
  virtual void PostNcDestroy() {}
  // Default processing of the message being handled.
  LRESULT Default();

  WNDPROC m_pfnSuper = nullptr;

  // Handlers: each does the default processing of its message.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // FALSE stops the creation, as -1 from OnCreate does.
  afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
  // Child windows still exist at this point, so read or save their state here; by WM_NCDESTROY
  // they are gone.
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  // An override that paints with BeginPaint should not also call this: the region is valid by
  // then, and the default would find nothing to paint.
  afx_msg void OnPaint();
  afx_msg void OnNcPaint();
  // The default destroys the window. An override keeps it open by returning without calling this.
  afx_msg void OnClose();
  afx_msg void OnSysColorChange();
  afx_msg void OnCancelMode();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnNcRButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  // Passes the message to the control's OnChildNotify. An override that handles some controls
  // itself should call this for the others, or self-drawing controls stay blank.
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  // An owner-drawn list or combo box with fixed height sends this while it is being created,
  // before a dialog can subclass it, so the parent itself may have to answer.
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  // The default processing is what sends WM_SIZE and WM_MOVE. An override that skips it also stops
  // OnSize and OnMove.
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnParentNotify(UINT message, LPARAM lParam);
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  // In a dialog the arrow keys, Tab and Enter serve navigation unless the control asks for them
  // here with DLGC_ flags.
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnInitMenu(CMenu* pMenu);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);

  DECLARE_MESSAGE_MAP()
};

// The procedure of every window with a CWnd object.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// A window class with these attributes, registered on first use: its name ("Afx:...") lives as long
// as the program. hbrBackground may be a COLOR_ index + 1.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);
// The class names of plain child windows and of frames and views.
#define AFX_WND_CLASS "AfxWnd"
#define AFX_WNDFRAMEORVIEW_CLASS "AfxFrameOrView"

// The next window created on this thread through CreateWindowEx gets this object (CDialog uses it for
// windows made from templates).
void AfxHookWindowCreate(CWnd* pWnd);
// Call it after the creation, even a failed one: an object still hooked would be joined to the
// next, unrelated window of the thread.
void AfxUnhookWindowCreate();

// Joins the framework to the window manager (creation hooks, the threads' message loops); done by
// CWinApp and by the first CWnd creation, harmless to call again.
void AfxInitWindowLayer();
