// Wrappers of the common controls: up-down, trackbar, progress bar, tab control and tooltips.
#pragma once

#include "platform/afxwin/Wnd.h"
#include "platform/user/CommCtrl.h"

// Holds no state of its own: the methods send messages to the control, so the window must exist
// before they are of use. The buddy is the window, often an edit box, that shows the number.
class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
  {
    return CWnd::Create(UPDOWN_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  // nAccel is the number of elements in pAccel, here and in GetAccel.
  BOOL SetAccel(int nAccel, UDACCEL* pAccel)
  {
    return BOOL(SendMessage(UDM_SETACCEL, WPARAM(nAccel), (LPARAM)pAccel));
  }
  UINT GetAccel(int nAccel, UDACCEL* pAccel) const
  {
    return UINT(SendMessage(UDM_GETACCEL, WPARAM(nAccel), (LPARAM)pAccel));
  }
  int SetBase(int nBase) { return int(SendMessage(UDM_SETBASE, WPARAM(nBase))); }
  UINT GetBase() const { return UINT(SendMessage(UDM_GETBASE)); }
  // A null pWndBuddy sends a null handle. The reply is the previous buddy.
  CWnd* SetBuddy(CWnd* pWndBuddy)
  {
    return FromHandle((HWND)SendMessage(UDM_SETBUDDY, (WPARAM)(pWndBuddy ? pWndBuddy->m_hWnd : nullptr)));
  }
  CWnd* GetBuddy() const { return FromHandle((HWND)SendMessage(UDM_GETBUDDY)); }
  // The position travels in 16 bits and the cast to short restores its sign: -5 is sent as 0xFFFB
  // and read back as -5. Values outside -32768 to 32767 need another route.
  int SetPos(int nPos) { return int(short(LOWORD(SendMessage(UDM_SETPOS, 0, MAKELPARAM(nPos, 0))))); }
  int GetPos() const { return int(SendMessage(UDM_GETPOS)); }
  // The upper limit goes in the low word, so SetRange(0, 100) packs 100 low and 0 high.
  // CProgressCtrl::SetRange packs the other way round.
  void SetRange(short nLower, short nUpper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
  // Sends both limits as full integers, for ranges that do not fit in 16 bits.
  void SetRange32(int nLower, int nUpper) { SendMessage(UDM_SETRANGE32, WPARAM(nLower), LPARAM(nUpper)); }
  DWORD GetRange() const { return DWORD(SendMessage(UDM_GETRANGE)); }
  void GetRange(int& lower, int& upper) const
  {
    DWORD r = GetRange();
    // Undoes the packing of SetRange. The casts to short keep negative limits: a high word of
    // 0xFFF6 becomes -10.
    lower = short(HIWORD(r));
    upper = short(LOWORD(r));
  }
  void GetRange32(int& lower, int& upper) const
  {
    // The control writes both results through the pointers, so the reply itself is not needed.
    SendMessage(UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper);
  }
};

// A trackbar. The line size is the step of an arrow key and the page size that of Page Up or Page
// Down.
class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
  {
    return CWnd::Create(TRACKBAR_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  int GetLineSize() const { return int(SendMessage(TBM_GETLINESIZE)); }
  // The new size goes in lParam and the reply is the old one; SetPageSize works the same way.
  int SetLineSize(int nSize) { return int(SendMessage(TBM_SETLINESIZE, 0, nSize)); }
  int GetPageSize() const { return int(SendMessage(TBM_GETPAGESIZE)); }
  int SetPageSize(int nSize) { return int(SendMessage(TBM_SETPAGESIZE, 0, nSize)); }
  int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
  int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
  void GetRange(int& nMin, int& nMax) const
  {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
  }
  // The redraw flag goes in wParam and the limit in lParam.
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMIN, bRedraw, nMin); }
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE) { SendMessage(TBM_SETRANGEMAX, bRedraw, nMax); }
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE)
  {
    // The first limit is set without a redraw, so the control is not painted with a half-changed
    // range.
    SetRangeMin(nMin, FALSE);
    SetRangeMax(nMax, bRedraw);
  }
  int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
  // TRUE asks for a repaint; with FALSE the thumb would move without being redrawn.
  void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
  // Has an effect on a trackbar created with TBS_AUTOTICKS.
  void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, WPARAM(nFreq)); }
  void GetThumbRect(LPRECT lprc) const { SendMessage(TBM_GETTHUMBRECT, 0, (LPARAM)lprc); }
  void GetChannelRect(LPRECT lprc) const { SendMessage(TBM_GETCHANNELRECT, 0, (LPARAM)lprc); }
};

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
  {
    return CWnd::Create(PROGRESS_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  // The lower limit goes in the low word, and both must fit in 16 bits; use SetRange32 beyond
  // that.
  void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
  void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, WPARAM(nLower), LPARAM(nUpper)); }
  void GetRange(int& nLower, int& nUpper) const
  {
    PBRANGE r = {};
    // The flag just chooses which limit comes back as the reply. Both are read from the structure,
    // so its value does not matter here.
    SendMessage(PBM_GETRANGE, FALSE, (LPARAM)&r);
    nLower = r.iLow;
    nUpper = r.iHigh;
  }
  int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
  // Moves by nPos relative to the current position and returns the position before the move, as
  // SetPos does.
  int OffsetPos(int nPos) { return int(SendMessage(PBM_DELTAPOS, WPARAM(nPos))); }
  int SetStep(int nStep) { return int(SendMessage(PBM_SETSTEP, WPARAM(nStep))); }
  int SetPos(int nPos) { return int(SendMessage(PBM_SETPOS, WPARAM(nPos))); }
  // Advances by the amount given to SetStep; going past the upper limit starts again from the
  // lower one.
  int StepIt() { return int(SendMessage(PBM_STEPIT)); }
};

// Tabs are numbered from 0. The control draws the tabs alone; showing the page that belongs to the
// selection is up to the owner.
class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
  {
    return CWnd::Create(WC_TABCONTROL, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  int GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
  // The caller sets the mask to choose the fields wanted. For text it must also supply a buffer
  // and its size.
  BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const
  {
    return BOOL(SendMessage(TCM_GETITEMA, WPARAM(nItem), (LPARAM)pTabCtrlItem));
  }
  BOOL SetItem(int nItem, TCITEM* pTabCtrlItem)
  {
    return BOOL(SendMessage(TCM_SETITEMA, WPARAM(nItem), (LPARAM)pTabCtrlItem));
  }
  BOOL GetItemRect(int nItem, LPRECT lpRect) const
  {
    return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(nItem), (LPARAM)lpRect));
  }
  // Gives -1 when no tab is selected.
  int GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }
  // Returns the previous selection. The parent gets no TCN_SELCHANGE for a change made this way,
  // so the caller must switch the page itself.
  int SetCurSel(int nItem) { return int(SendMessage(TCM_SETCURSEL, WPARAM(nItem))); }
  int GetCurFocus() const { return int(SendMessage(TCM_GETCURFOCUS)); }
  // Returns the index of the new tab, or -1 on failure.
  LONG InsertItem(int nItem, TCITEM* pTabCtrlItem)
  {
    return LONG(SendMessage(TCM_INSERTITEMA, WPARAM(nItem), (LPARAM)pTabCtrlItem));
  }
  LONG InsertItem(int nItem, LPCSTR lpszItem)
  {
    TCITEMA it = {};
    it.mask = TCIF_TEXT;
    // The structure also serves for reading text, hence the non-const pointer; inserting does not
    // write through it.
    it.pszText = (LPSTR)lpszItem;
    return InsertItem(nItem, &it);
  }
  BOOL DeleteItem(int nItem) { return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(nItem))); }
  BOOL DeleteAllItems() { return BOOL(SendMessage(TCM_DELETEALLITEMS)); }
  // Converts in place: TRUE turns a display area into the window rectangle it needs, FALSE turns a
  // window rectangle into the display area left for pages.
  void AdjustRect(BOOL bLarger, LPRECT lpRect) { SendMessage(TCM_ADJUSTRECT, bLarger, (LPARAM)lpRect); }
  // Returns the tab under the point, or -1, and also fills in the flags of the structure.
  int HitTest(TCHITTESTINFO* pHitTestInfo) const
  {
    return int(SendMessage(TCM_HITTEST, 0, (LPARAM)pHitTestInfo));
  }
};

// A tool is known by its window and nIDTool together, so later calls must pass the same pair as
// AddTool did. An nIDTool of 0 stands for the whole window.
class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  // The default text makes the control ask for the words by notification when the tip is about to
  // show.
  BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACKA, LPCRECT lpRectTool = nullptr,
               UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
  void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }
  // Tools are added without TTF_SUBCLASS, so the control does not see their mouse messages unless
  // they are passed on here.
  void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)lpMsg); }
  // TTDT_AUTOMATIC derives the initial, reshow and autopop delays from this one value in
  // milliseconds.
  void SetDelayTime(UINT nDelay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, LPARAM(nDelay)); }
  int GetToolCount() const { return int(SendMessage(TTM_GETTOOLCOUNT)); }
  void Pop() { SendMessage(TTM_POP); }

 private:
  void FillInToolInfo(TOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};
