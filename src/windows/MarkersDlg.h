// CMarkersDlg: the one modeless Set/Remove markers dialog of the program, for the click markers A..H
// (template 121) or the numbered markers (template 11061) of the active wave window. It follows the
// activated wave window and is disabled while none is active; Close or Esc destroys and deletes it.
#pragma once

#include "platform/afxwin/GdiObject.h"
#include "ui/OwnerDialog.h"

class CWaveWnd;

enum : UINT {
  IDD_CLICK_MARKERS = 121,
  IDD_NUMBERED_MARKERS = 11061,
  IDC_MARKER_LIST = 1047,
  IDC_MARKER_POSITION = 1048,
  IDC_MARKER_AMPLITUDE = 1049,
  IDC_MARKER_SET = 1050,
  IDC_MARKER_GO_TO = 1051,
  IDC_MARKER_PLAY = 1052,
  IDC_MARKER_REMOVE = 1053,
  IDC_MARKER_REMOVE_ALL = 1054,
  IDC_MARKER_SPIN = 103,
  IDC_MARKER_NUMBER = 1198,
  IDC_MARKER_NUMBER_SPIN = 1199,
  IDS_REMOVE_ALL_MARKERS = 5093
};

class CMarkersDlg : public COwnerDialog {
 public:
  // Opens the dialog of the kind for the window; FALSE (nothing done) while one is open.
  static BOOL Open(BOOL bClick, CWaveWnd* pWnd);
  // The open dialog, NULL when none is.
  static CMarkersDlg* GetOpen() { return s_pOpen; }
  // Destroys the open dialog (the frame's end).
  static void CloseOpen();
  // The amplitude last used, in 16-bit units.
  static int& s_nLastAmplitude;

  BOOL IsClickKind() const { return m_bClick; }
  CWaveWnd* GetTarget() const { return m_pWnd; }
  // The window the dialog serves (NULL: none, the controls are disabled).
  void SetTarget(CWaveWnd* pWnd);
  // The window's cursor moved: shown as the position while no set marker is selected.
  void OnCursorMoved(int nCursor);
  void EnableControls(BOOL bEnable);
  void FillList();

 protected:
  CMarkersDlg(BOOL bClick, CWaveWnd* pWnd);
  ~CMarkersDlg() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

  // The selected index (click slot, or number - 1), -1 when none.
  int GetSelectedIndex();
  int FirstUnsetNumber();
  int FirstFreeSlot();
  void SetListItem(int nSlot);
  int AmplitudeDivisor();
  void ShowPosition(int nPosition, BOOL bBold);

  afx_msg void OnSelChangeMarker();
  afx_msg void OnNumberChange();
  afx_msg void OnSet();
  afx_msg void OnRemove();
  afx_msg void OnGoTo();
  afx_msg void OnRemoveAll();
  afx_msg void OnPlay();
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);

  BOOL m_bClick;
  CWaveWnd* m_pWnd;
  CFont m_fontNormal;
  CFont m_fontBold;
  BOOL m_bMarkerSet = FALSE;
  BOOL m_bPlaying = FALSE;
  int m_nShownPosition = 0;
  BOOL m_bFilling = FALSE;

  static CMarkersDlg* s_pOpen;

  DECLARE_MESSAGE_MAP()
};

// The markers dialog hears of a new cursor of the window it serves.
void NotifyMarkersDlg(CWaveWnd* pWnd, int nCursor);
