// Wrappers of the standard controls: each joins a CWnd to a BUTTON, STATIC, EDIT, LISTBOX,
// COMBOBOX or SCROLLBAR window (Create, or DDX_Control / SubclassDlgItem for dialog items) and
// turns its messages into member functions.
#pragma once

#include "platform/afxwin/Wnd.h"
#include "platform/user/Controls.h"

// Holds no state of its own, and neither do the other wrappers here: each getter asks the window,
// so a call means something only while m_hWnd is joined to a control.
class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
  {
    return CWnd::Create(WC_BUTTON, lpszCaption, dwStyle, rect, pParentWnd, nID);
  }
  // The result is a set of bits, the check state together with the pushed and focus flags, so mask
  // it before comparing. GetCheck returns the check state alone.
  UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
  // Changes only the pressed look. The check state stays as it was and the parent gets no click
  // notification.
  void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight); }
  int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
  // Takes 0 for unchecked, 1 for checked and 2 for indeterminate, which only three-state styles
  // show. Checking a radio button this way does not clear the others in its group.
  void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck)); }
  // Button styles live in the low word of the window style; the mask drops the WS_ bits above
  // them.
  UINT GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
  // Returns the image that was set before, or null. The control does not take over the new bitmap,
  // so the caller keeps it alive while it is shown and deletes it afterwards.
  HBITMAP SetBitmap(HBITMAP hBitmap)
  {
    return (HBITMAP)SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap);
  }
  HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(BM_GETIMAGE, IMAGE_BITMAP); }
  HICON SetIcon(HICON hIcon) { return (HICON)SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)hIcon); }
  // Owner-drawn buttons draw themselves here (WM_DRAWITEM passed on by the parent's OnDrawItem).
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  // Labels that leave nID at its default all share one id, so give a control its own id if it must
  // be found by GetDlgItem.
  BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF)
  {
    return CWnd::Create(WC_STATIC, lpszText, dwStyle, rect, pParentWnd, nID);
  }
  HBITMAP SetBitmap(HBITMAP hBitmap)
  {
    return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap);
  }
  HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(STM_GETIMAGE, IMAGE_BITMAP); }
  HICON SetIcon(HICON hIcon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)hIcon); }
  HICON GetIcon() const { return (HICON)SendMessage(STM_GETICON); }
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
  {
    return CWnd::Create(WC_EDIT, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  // Positions count from 0 and the end is exclusive: (2, 5) selects three characters. (0, -1)
  // selects all the text and a start of -1 removes the selection. EM_SETSEL does not scroll by
  // itself, hence the second message unless bNoScroll is set.
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE)
  {
    SendMessage(EM_SETSEL, WPARAM(nStartChar), LPARAM(nEndChar));
    if (!bNoScroll) SendMessage(EM_SCROLLCARET);
  }
  // Receives both ends as full 32-bit values through the pointers, so it also works for text too
  // long for the packed form below.
  void GetSel(int& nStartChar, int& nEndChar) const
  {
    DWORD a = 0, b = 0;
    SendMessage(EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    nStartChar = int(a);
    nEndChar = int(b);
  }
  // Packs the start into the low word and the end into the high word: a selection from 3 to 8
  // gives 0x00080003. Positions above 65535 do not fit; use the two-reference form for long text.
  DWORD GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }
  // With nothing selected the text is inserted at the caret. Unless bCanUndo is TRUE, the user
  // cannot undo the replacement.
  void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE)
  {
    SendMessage(EM_REPLACESEL, bCanUndo, (LPARAM)lpszNewText);
  }
  // Zero does not forbid typing; it asks for the control's largest limit. The limit holds for user
  // input and does not shorten text that is already there.
  void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, WPARAM(nChars)); }
  void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
  UINT GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, bReadOnly)); }
  int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
  // Gives the character index at which a line starts; -1 means the line with the caret, and a line
  // past the end gives -1.
  int LineIndex(int nLine = -1) const { return int(SendMessage(EM_LINEINDEX, WPARAM(nLine))); }
  // Despite the parameter's name, EM_LINELENGTH expects a character index within the line, not a
  // line number. For line n pass LineIndex(n), so LineLength(LineIndex(2)) measures the third
  // line.
  int LineLength(int nLine = -1) const { return int(SendMessage(EM_LINELENGTH, WPARAM(nLine))); }
  int LineFromChar(int nIndex = -1) const { return int(SendMessage(EM_LINEFROMCHAR, WPARAM(nIndex))); }
  // EM_GETLINE reads the buffer's capacity from its first word, so the buffer must have at least
  // two bytes and nMaxLength must fit 16 bits. The copied line is not null-terminated: use the
  // returned count to end it.
  int GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const
  {
    *(WORD*)lpszBuffer = WORD(nMaxLength);
    return int(SendMessage(EM_GETLINE, WPARAM(nIndex), (LPARAM)lpszBuffer));
  }
  BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
  int GetFirstVisibleLine() const { return int(SendMessage(EM_GETFIRSTVISIBLELINE)); }
  // The message takes characters in wParam and lines in lParam, the reverse of this parameter
  // order.
  void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, WPARAM(nChars), LPARAM(nLines)); }
  // The cast to unsigned char stops a character above 0x7F from being sign-extended into a
  // different, huge code. Zero makes the control show its text again.
  void SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, WPARAM((unsigned char)ch)); }
  BOOL CanUndo() const { return BOOL(SendMessage(EM_CANUNDO)); }
  BOOL Undo() { return BOOL(SendMessage(EM_UNDO)); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
  {
    return CWnd::Create(WC_LISTBOX, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
  // Passing -1 clears the selection, and the control then returns LB_ERR although nothing failed.
  // Meant for single-selection lists; use SetSel for multiple-selection ones.
  int SetCurSel(int nSelect) { return int(SendMessage(LB_SETCURSEL, WPARAM(nSelect))); }
  int GetSel(int nIndex) const { return int(SendMessage(LB_GETSEL, WPARAM(nIndex))); }
  // Works on multiple-selection lists only. An index of -1 applies bSelect to every item.
  int SetSel(int nIndex, BOOL bSelect = TRUE) { return int(SendMessage(LB_SETSEL, bSelect, nIndex)); }
  int GetSelCount() const { return int(SendMessage(LB_GETSELCOUNT)); }
  // Writes at most nMaxItems indices and returns how many it wrote. GetSelCount gives the size to
  // allocate; a single-selection list answers LB_ERR.
  int GetSelItems(int nMaxItems, LPINT rgIndex) const
  {
    return int(SendMessage(LB_GETSELITEMS, WPARAM(nMaxItems), (LPARAM)rgIndex));
  }
  int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int nIndex) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(nIndex))); }
  // Failure is reported as LB_ERR, which is -1, so a stored value of -1 cannot be told from an
  // error.
  DWORD_PTR GetItemData(int nIndex) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(nIndex))); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData)
  {
    return int(SendMessage(LB_SETITEMDATA, WPARAM(nIndex), LPARAM(dwItemData)));
  }
  int GetItemRect(int nIndex, LPRECT lpRect) const
  {
    return int(SendMessage(LB_GETITEMRECT, WPARAM(nIndex), (LPARAM)lpRect));
  }
  // The control does not know the buffer's size: provide GetTextLen(nIndex) + 1 characters, or use
  // the CString form.
  int GetText(int nIndex, LPSTR lpszBuffer) const
  {
    return int(SendMessage(LB_GETTEXT, WPARAM(nIndex), (LPARAM)lpszBuffer));
  }
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(nIndex))); }
  int GetItemHeight(int nIndex) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(nIndex))); }
  // The index matters only for lists with variable-height owner-drawn items; otherwise pass 0 and
  // the height applies to all items.
  int SetItemHeight(int nIndex, UINT cyItemHeight)
  {
    return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(nIndex), LPARAM(cyItemHeight)));
  }
  // The list box does not work out this width from its strings. Without a call here a horizontal
  // scroll bar has nothing to scroll, however long the items are.
  void SetHorizontalExtent(int cxExtent) { SendMessage(LB_SETHORIZONTALEXTENT, WPARAM(cxExtent)); }
  int GetHorizontalExtent() const { return int(SendMessage(LB_GETHORIZONTALEXTENT)); }
  // The flag reads the other way round from its name: FALSE scrolls until the item is fully
  // visible, TRUE is content with a partly visible one.
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE)
  {
    return int(SendMessage(LB_SETCARETINDEX, WPARAM(nIndex), bScroll));
  }
  int GetCaretIndex() const { return int(SendMessage(LB_GETCARETINDEX)); }
  // Both indices travel in one LPARAM as 16-bit words, so items above 65535 cannot be addressed.
  int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
  {
    return int(SendMessage(LB_SELITEMRANGE, bSelect, MAKELPARAM(nFirstItem, nLastItem)));
  }
  // In a sorted list the item goes to its sorted place, so use the returned index, not the count,
  // for a following SetItemData.
  int AddString(LPCSTR lpszItem) { return int(SendMessage(LB_ADDSTRING, 0, (LPARAM)lpszItem)); }
  int DeleteString(UINT nIndex) { return int(SendMessage(LB_DELETESTRING, nIndex)); }
  // Puts the item exactly at nIndex even in a sorted list; -1 appends it.
  int InsertString(int nIndex, LPCSTR lpszItem)
  {
    return int(SendMessage(LB_INSERTSTRING, WPARAM(nIndex), (LPARAM)lpszItem));
  }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  // Matches items that begin with the text, ignoring case. The search starts after nStartAfter and
  // wraps round, so -1 covers the whole list from the top.
  int FindString(int nStartAfter, LPCSTR lpszItem) const
  {
    return int(SendMessage(LB_FINDSTRING, WPARAM(nStartAfter), (LPARAM)lpszItem));
  }
  int FindStringExact(int nIndexStart, LPCSTR lpszFind) const
  {
    return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(nIndexStart), (LPARAM)lpszFind));
  }
  int SelectString(int nStartAfter, LPCSTR lpszItem)
  {
    return int(SendMessage(LB_SELECTSTRING, WPARAM(nStartAfter), (LPARAM)lpszItem));
  }
  // Does nothing by default, so an owner-drawn list needs an override to show its items.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
  {
    return CWnd::Create(WC_COMBOBOX, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int nSelect) { return int(SendMessage(CB_SETCURSEL, WPARAM(nSelect))); }
  // Packed as in CEdit::GetSel: start in the low word, end in the high word.
  DWORD GetEditSel() const { return DWORD(SendMessage(CB_GETEDITSEL)); }
  BOOL LimitText(int nMaxChars) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(nMaxChars))); }
  // The two positions are cut to 16 bits; -1 becomes 0xFFFF, which the control still reads as -1,
  // so (0, -1) selects all the text.
  BOOL SetEditSel(int nStartChar, int nEndChar)
  {
    return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)));
  }
  DWORD_PTR GetItemData(int nIndex) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(nIndex))); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData)
  {
    return int(SendMessage(CB_SETITEMDATA, WPARAM(nIndex), LPARAM(dwItemData)));
  }
  int GetLBText(int nIndex, LPSTR lpszText) const
  {
    return int(SendMessage(CB_GETLBTEXT, WPARAM(nIndex), (LPARAM)lpszText));
  }
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(nIndex))); }
  // An index of -1 sets the height of the selection field instead of the list items.
  int SetItemHeight(int nIndex, UINT cyItemHeight)
  {
    return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(nIndex), LPARAM(cyItemHeight)));
  }
  int GetItemHeight(int nIndex) const { return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(nIndex))); }
  void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
  BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
  // The rectangle is in screen coordinates; convert it before using it inside the parent.
  void GetDroppedControlRect(LPRECT lprect) const
  {
    SendMessage(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)lprect);
  }
  int AddString(LPCSTR lpszString) { return int(SendMessage(CB_ADDSTRING, 0, (LPARAM)lpszString)); }
  int DeleteString(UINT nIndex) { return int(SendMessage(CB_DELETESTRING, nIndex)); }
  int InsertString(int nIndex, LPCSTR lpszString)
  {
    return int(SendMessage(CB_INSERTSTRING, WPARAM(nIndex), (LPARAM)lpszString));
  }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int FindString(int nStartAfter, LPCSTR lpszString) const
  {
    return int(SendMessage(CB_FINDSTRING, WPARAM(nStartAfter), (LPARAM)lpszString));
  }
  int FindStringExact(int nIndexStart, LPCSTR lpszFind) const
  {
    return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(nIndexStart), (LPARAM)lpszFind));
  }
  int SelectString(int nStartAfter, LPCSTR lpszString)
  {
    return int(SendMessage(CB_SELECTSTRING, WPARAM(nStartAfter), (LPARAM)lpszString));
  }
  // The clipboard calls act on the edit part, so they have no effect on a drop-down list style,
  // which has none.
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
  {
    return CWnd::Create(WC_SCROLLBAR, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  // SB_CTL addresses the control itself rather than a window's built-in bars. The leading :: is
  // needed here and below, since a plain name would find the member function instead of the API.
  int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, nPos, bRedraw); }
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const
  {
    ::GetScrollRange(m_hWnd, SB_CTL, lpMinPos, lpMaxPos);
  }
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE)
  {
    ::SetScrollRange(m_hWnd, SB_CTL, nMinPos, nMaxPos, bRedraw);
  }
  void ShowScrollBar(BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, bShow); }
  BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH)
  {
    return ::EnableScrollBar(m_hWnd, SB_CTL, nArrowFlags);
  }
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE)
  {
    return ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw) >= 0;
  }
  // Fills in cbSize and fMask itself, overwriting what the caller put there. SetScrollInfo does
  // not, so its caller must set both.
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL)
  {
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
  }
};
