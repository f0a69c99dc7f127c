// COwnerDialog: the base of the program's dialogs: owner-drawn push buttons whose look comes from their
// caption markup (bitmaps named by captions are loaded on first use and kept per control id, with an
// alternate bitmap a dialog can switch to), integer and decimal item functions, a help context that
// is active while the dialog is, modeless creation centred over the parent or at a saved position, and
// dragging of the whole dialog by its client area. A quick second press of an owner-drawn push button is
// a press, as the first was.
#pragma once

#include <map>
#include <vector>

#include "platform/afxwin/Dialog.h"

class COwnerDialog;

// Control id -> the bitmap named by the button's caption (the dialog owns the bitmaps).
class COwnerButtonMap {
 public:
  explicit COwnerButtonMap(COwnerDialog* pDialog) : m_pDialog(pDialog) {}
  virtual ~COwnerButtonMap();
  virtual CBitmap* GetBitmap(UINT nID);
  void Remove(UINT nID);
  bool Has(UINT nID) const { return m_bitmaps.count(nID) != 0; }
  // The resource name a caption names, and whether it is loaded plainly ("+" at the end).
  static CString BitmapName(LPCSTR lpszCaption, BOOL* pbPlain);

 protected:
  CBitmap* Load(UINT nID, const CString& strName, BOOL bPlain);
  COwnerDialog* m_pDialog;
  std::map<UINT, CBitmap*> m_bitmaps;
};

// The same for the alternate bitmaps: the caption without its first character unless that is a capital
// letter, followed by "A".
class COwnerButtonAltMap : public COwnerButtonMap {
 public:
  using COwnerButtonMap::COwnerButtonMap;
  CBitmap* GetBitmap(UINT nID) override;
  static CString BitmapName(LPCSTR lpszCaption);
};

class COwnerDialog : public CDialog {
 public:
  COwnerDialog(UINT nIDTemplate, CWnd* pParent, BOOL bCentre, int nStyle, POINT* pSavedPos);
  COwnerDialog();
  ~COwnerDialog() override;

  BOOL Create(UINT nIDTemplate, CWnd* pParent, BOOL bCentre, BOOL bDrag, POINT* pPos);
  BOOL CreateNamed(LPCSTR lpszTemplate, CWnd* pParent, BOOL bCentre, BOOL bDrag, POINT* pPos);
  BOOL OnInitDialog() override;
  void CenterOnParent();
  // The top-left corner of a w x h dialog centred over rcRef, kept on a screen of cxScreen x cyScreen.
  static POINT CentredPosition(const RECT& rcRef, int w, int h, int cxScreen, int cyScreen);

  void SetItemInt(int nID, int nValue);
  int GetItemInt(int nID, BOOL* pbTextFollows = nullptr);
  void SetItemFloat(int nID, float fValue);
  float GetItemFloat(int nID);

  void SetHelpContext(int nID);
  void SetButtonFlat(UINT nID, BOOL bOn);
  void SetButtonStyle(BOOL bFocusFrame) { m_bFocusFrame = bFocusFrame; }
  void RemoveButtonBitmap(UINT nID);

  virtual void DrawOwnerButton(int nID, LPDRAWITEMSTRUCT pDis);
  virtual void OnYes();
  virtual void OnNo();

  COwnerButtonMap m_bitmaps;
  std::vector<WORD> m_alternate;
  int m_nHelpId = 0;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnYesCommand();
  afx_msg void OnNoCommand();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The client-area drag: a capture state kept across messages (other messages keep flowing).
  void DrawDragOutline();
  void EndDrag(BOOL bAccept);
  BOOL m_bDragging = FALSE;
  RECT m_rcDrag = {0, 0, 0, 0};
  POINT m_ptDragLast = {0, 0};
  DECLARE_MESSAGE_MAP()

 protected:
  COwnerButtonAltMap m_altBitmaps;
  std::vector<WORD> m_flat;
  BOOL m_bCentre = FALSE;
  BOOL m_bDrag = FALSE;
  BOOL m_bDragInParent = FALSE;
  int m_nStyle = 1;
  POINT* m_pSavedPos = nullptr;
  BOOL m_bFocusFrame = TRUE;
};

// Item functions on any window's child (the dialog base's own work on them).
int GetItemIntOf(HWND hParent, int nID, BOOL* pbTextFollows);
void SetItemFloatOf(HWND hParent, int nID, float fValue);

// A quick second press of hDlg's owner-drawn push buttons is a press, as the first was: the message
// filter of any dialog with such buttons turns the double click into a press, and its window
// procedure takes a double-click notification that came all the same as a click.
void TakeSecondPressOfOwnerButton(HWND hDlg, MSG* pMsg);
WPARAM OwnerButtonClickOf(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
