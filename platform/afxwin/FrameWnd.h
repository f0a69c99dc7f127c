// CFrameWnd: a top-level window that routes commands (its own map, then the application's) and
// deletes itself when its window is destroyed. Closing the main frame ends the application's loop.
//
// Its menu (m_hMenuDefault, from the resource named at Create or LoadFrame) is kept up to date
// through ON_UPDATE_COMMAND_UI handlers each time one of its pop-ups opens: an item whose command
// has neither an update handler nor a command handler is greyed (m_bAutoMenuEnable). Its
// accelerator table (LoadAccelTable, LoadFrame) turns keys into commands before they are dispatched.
#pragma once

#include "platform/afxwin/Wnd.h"

#define FWS_ADDTOTITLE 0x00008000L

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd() = default;

  static const CRect rectDefault;

  // Creates the frame; lpszClassName NULL takes the framework's frame class. lpszMenuName is kept for
  // the menu layer to load.
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr,
                      LPCSTR lpszMenuName = nullptr, DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // Creates the frame with the menu, accelerators and title (string) of one resource id.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  BOOL LoadAccelTable(LPCSTR lpszResourceName);
  // The frame whose commands come first: itself, or the active MDI child of an MDI frame.
  virtual CFrameWnd* GetActiveFrame() { return this; }
  BOOL PreTranslateMessage(MSG* pMsg) override;

  HMENU m_hMenuDefault = nullptr;
  HACCEL m_hAccelTable = nullptr;
  BOOL m_bAutoMenuEnable = TRUE;

  // Shows the frame (nCmdShow -1: SW_SHOW, or the application's m_nCmdShow for the main window once)
  // and brings it to the top.
  virtual void ActivateFrame(int nCmdShow = -1);
  // Docks the visible control bars along their edges and places the child with id AFX_IDW_PANE_FIRST
  // over the rest of the client area.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }
  CString GetTitle() const { return m_strTitle; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  LPCSTR m_lpszMenuName = nullptr;

 protected:
  // Moves the visible control bars to their edges of rcRest (in z-order, the first outermost) and
  // leaves rcRest as what is left.
  void LayoutControlBars(CRect& rcRest);
  void PostNcDestroy() override;
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnDestroy();

  CString m_strTitle;
  HWND m_hWndFocusSaved = nullptr;  // the child that had the focus when the frame was deactivated

  DECLARE_MESSAGE_MAP()
};

#define AFX_IDW_PANE_FIRST 0xE900
