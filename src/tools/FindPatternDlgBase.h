// CFindPatternDlgBase: the base of the two forms of the Find pattern tool (the full dialog and the
// bar): the library, loaded at creation and stored at destruction, the target wave window, the kept
// settings and the step request. At most one tool is open.
#pragma once

#include "tools/FindPatternManager.h"
#include "ui/OwnerDialog.h"

class CWaveWnd;

// One search step: direction 1 next (forward), 2 previous (backward); the options 1..5.
struct CFindPatternRequest {
  int nDirection = 1;
  int nShape = 3;
  int nScale = 3;
  int nLength = 3;
  const SHORT* pPattern = nullptr;
  int nCount = 0;
};

// Program-wide values of the tool for the whole run.
struct CFindPatternState {
  SHORT pattern[CFindPatternPattern::MAX_SAMPLES] = {};
  int nCount = 0;
  BOOL bCompact = FALSE;
  RECT fullRect = {-1, -1, -1, -1};
  RECT barRect = {-1, -1, -1, -1};
};
CFindPatternState& GetFindPatternState();
// The combo indices 0..4 and the library selection, kept in the workspace header's settings.
enum { FIND_LENGTH = 0, FIND_SCALE = 1, FIND_SHAPE = 2, FIND_SELECTION = 3 };
int& FindPatternSetting(int nWhich);

class CFindPatternDlgBase : public COwnerDialog {
 public:
  CFindPatternDlgBase(UINT nTemplate, CWaveWnd* pTarget);
  ~CFindPatternDlgBase() override;

  // Command ID_TOOLBOX_FIND_PATTERN of a wave window.
  static void OnFindPattern(CWaveWnd* pWnd);
  // The open tool, NULL when none.
  static CFindPatternDlgBase* GetOpenTool();
  // The wave window activated (NULL: the active one was deactivated or closed) or its view changed.
  static void UpdateTarget(CWaveWnd* pWnd);
  // One search step from the cursor of the window; the hit becomes the block and the cursor.
  static void FindPatternStep(CWaveWnd* pWnd, const CFindPatternRequest& request);

  virtual void SetTargetWnd(CWaveWnd* pWnd);
  CWaveWnd* GetTarget() const;
  virtual void SetPreviewScale(int nZoom, int nResolution) {}
  // Reads the options shown into the kept settings (the full form).
  virtual void KeepSettings() {}
  CFindPatternManager& Library() { return m_library; }

 protected:
  BOOL OnInitDialog() override;
  void PostNcDestroy() override { delete this; }
  // Keeps the window's place, ends the tool.
  void Close(int nResult);
  void Step(int nDirection);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  // The tool stays within the main frame, however far it is dragged, so its buttons stay in reach.
  afx_msg void OnWindowPosChanging(WINDOWPOS* pPos);

  RECT* m_pSavedRect;
  CFindPatternManager m_library;
  HWND m_hTarget = nullptr;

  DECLARE_MESSAGE_MAP()
};
