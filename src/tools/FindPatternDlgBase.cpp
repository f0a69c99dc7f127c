/*
 * Holds what both forms of the pattern search share: the one open tool, its target window, the
 * saved places and the search step. OnFindPattern makes the form that bCompact asks for, and
 * OnSysCommand switches forms by flipping that flag, closing the tool and posting the open command
 * again. Step builds a request from the shared settings and pattern, and FindPatternStep searches
 * from the target's cursor and marks the hit. The library is loaded when a tool is constructed and
 * stored when it is destroyed.
 */
#include "tools/FindPatternDlgBase.h"

#include "shell/MainFrame.h"
#include "shell/ProgramSettings.h"
#include "tools/FindPatternDlg.h"
#include "tools/PatternSearch.h"
#include "ui/MessageBoxes.h"
#include "windows/WaveWnd.h"

#include <algorithm>

namespace {
CFindPatternDlgBase* s_pOpenTool = nullptr;
}

CFindPatternState& GetFindPatternState()
{
  static CFindPatternState state;
  return state;
}

int& FindPatternSetting(int nWhich)
{
  // An index outside 0 to 3 is pulled to the nearer end instead of reading past the array.
  return GetFindPatternSettings().m_values[std::clamp(nWhich, 0, 3)];
}

BEGIN_MESSAGE_MAP(CFindPatternDlgBase, COwnerDialog)
ON_WM_SYSCOMMAND()
ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CFindPatternDlgBase::CFindPatternDlgBase(UINT nTemplate, CWaveWnd* pTarget)
    : COwnerDialog(nTemplate, pTarget, FALSE, 1, nullptr),
      m_pSavedRect(nTemplate == 11055 ? &GetFindPatternState().barRect : &GetFindPatternState().fullRect),
      m_hTarget(pTarget ? pTarget->m_hWnd : nullptr)
{
  SetHelpContext(20164);
  m_library.Load(GetPatternLibraryPath());
  // The settings may come from a workspace file: each is held within its range.
  for (int i : {FIND_LENGTH, FIND_SCALE, FIND_SHAPE})
    if (FindPatternSetting(i) < 0 || FindPatternSetting(i) > 4) FindPatternSetting(i) = 2;
  // -1 means no entry is selected. The upper limit is the size of the library, so this test has to
  // follow Load.
  if (FindPatternSetting(FIND_SELECTION) < -1 || FindPatternSetting(FIND_SELECTION) >= m_library.GetSize())
    FindPatternSetting(FIND_SELECTION) = -1;
  s_pOpenTool = this;
}

CFindPatternDlgBase::~CFindPatternDlgBase()
{
  if (s_pOpenTool == this) s_pOpenTool = nullptr;
  // A library marked as damaged is not stored, so the file on disk is not overwritten with it.
  if (!m_library.IsDamaged()) m_library.Store(GetPatternLibraryPath());
  m_library.DeleteAll();
}

CFindPatternDlgBase* CFindPatternDlgBase::GetOpenTool()
{
  return s_pOpenTool;
}

CWaveWnd* CFindPatternDlgBase::GetTarget() const
{
  // The target is kept as a handle and not as a pointer, so a wave window closed in the meantime
  // gives null here. The cast also rejects a handle that now belongs to another kind of window.
  if (!m_hTarget || !::IsWindow(m_hTarget)) return nullptr;
  return dynamic_cast<CWaveWnd*>(CWnd::FromHandlePermanent(m_hTarget));
}

void CFindPatternDlgBase::SetTargetWnd(CWaveWnd* pWnd)
{
  m_hTarget = pWnd ? pWnd->m_hWnd : nullptr;
}

void CFindPatternDlgBase::OnFindPattern(CWaveWnd* pWnd)
{
  if (!pWnd) return;
  if (s_pOpenTool) {
    ErrorBox("Pattern Find dialog is open.");
    return;
  }
  CFindPatternDlgBase* pTool = nullptr;
  if (GetFindPatternState().bCompact) {
    pTool = new CFindPatternBar(pWnd);
  } else {
    pTool = new CFindPatternDlg(pWnd);
  }
  // The constructor creates the window, so this is where its failure shows. Deleting the tool also
  // clears s_pOpenTool, which would otherwise block the next opening.
  if (!pTool->m_hWnd) {
    delete pTool;
    return;
  }
  if (!GetFindPatternState().bCompact) pTool->SetPreviewScale(pWnd->GetVerticalZoom(), pWnd->GetResolution());
}

void CFindPatternDlgBase::UpdateTarget(CWaveWnd* pWnd)
{
  if (!s_pOpenTool) return;
  s_pOpenTool->SetTargetWnd(pWnd);
  if (pWnd && !GetFindPatternState().bCompact)
    s_pOpenTool->SetPreviewScale(pWnd->GetVerticalZoom(), pWnd->GetResolution());
}

BOOL CFindPatternDlgBase::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  if (m_pSavedRect->right < 0) {
    // No place kept: at the frame's left edge, centred vertically on it.
    CRect rc, frame;
    GetWindowRect(&rc);
    CWnd* pMain = GetMainFrame();
    if (pMain) {
      pMain->GetWindowRect(&frame);
      // With the frame's top at 100, its height 800 and a tool 200 high, the top becomes 100 + 600
      // / 2 = 400.
      SetWindowPos(nullptr, 5, frame.top + (frame.Height() - rc.Height()) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return TRUE;
}

void CFindPatternDlgBase::OnWindowPosChanging(WINDOWPOS* pPos)
{
  COwnerDialog::OnWindowPosChanging(pPos);
  CWnd* pMain = GetMainFrame();
  // A minimised frame has its rectangle off the desktop and would drag the tool there.
  if ((pPos->flags & SWP_NOMOVE) || !pMain || !pMain->m_hWnd || pMain->IsIconic()) return;
  CRect frame;
  pMain->GetWindowRect(&frame);
  // A tool larger than the frame keeps its top left corner inside.
  pPos->x = std::max<int>(frame.left, std::min<int>(pPos->x, frame.right - pPos->cx));
  pPos->y = std::max<int>(frame.top, std::min<int>(pPos->y, frame.bottom - pPos->cy));
}

void CFindPatternDlgBase::Close(int)
{
  // The place has to be read before DestroyWindow, while the window still exists.
  if (m_hWnd) {
    CRect rc;
    GetWindowRect(&rc);
    *m_pSavedRect = rc;
  }
  DestroyWindow();
}

void CFindPatternDlgBase::Step(int nDirection)
{
  CWaveWnd* pWnd = GetTarget();
  CFindPatternState& state = GetFindPatternState();
  if (!pWnd || state.nCount <= 0) return;
  CFindPatternRequest request;
  request.nDirection = nDirection;
  // The stored settings run from 0 to 4 and the request takes 1 to 5.
  request.nShape = FindPatternSetting(FIND_SHAPE) + 1;
  request.nScale = FindPatternSetting(FIND_SCALE) + 1;
  request.nLength = FindPatternSetting(FIND_LENGTH) + 1;
  request.pPattern = state.pattern;
  request.nCount = state.nCount;
  FindPatternStep(pWnd, request);
}

void CFindPatternDlgBase::FindPatternStep(CWaveWnd* pWnd, const CFindPatternRequest& request)
{
  if (!pWnd) return;
  CPatternSearch search(pWnd, &pWnd->GetWaveFile());
  if (search.SetPattern(request.pPattern, request.nCount) != 0) return;
  const int c = pWnd->GetCursor();
  const int nLength = pWnd->GetLength();
  // The bound keeps out the occurrence at the cursor (the block just taken or the last hit), so the
  // nearest one beyond it is found and no hit comes twice.
  int nStart = 0, nBound = 0;
  BOOL bRun = FALSE;
  // With the cursor at 10000, a forward search starts at 9500 with the bound 10010, and a backward
  // one starts at 10500 with the bound 9990. The start is held within the wave, and an empty wave
  // runs no search.
  if (request.nDirection == 1) {
    nStart = std::max(0, c - 500);
    nBound = c + 10;
    bRun = nLength - nStart > 0;
  } else {
    nStart = std::min(c + 500, nLength - 1);
    nBound = c - 10;
    bRun = nStart > 0;
  }
  if (!bRun) return;
  int h = search.Find(nStart, request.nDirection, request.nShape, request.nScale, request.nLength, nBound);
  // Without a hit the block and the cursor stay where they were.
  if (h < 0) return;
  pWnd->SetBlock(h, h + request.nCount, Redraw::yes);
  // Not snapped to the resolution: the next step starts from the hit itself.
  pWnd->SetCursor(h, CursorMove::redraw | CursorMove::ensureVisible);
}

void CFindPatternDlgBase::OnSysCommand(UINT nID, LPARAM)
{
  // The system uses the low four bits of the command itself, so they are masked off before the
  // comparison.
  switch (nID & 0xFFF0) {
    case SC_MINIMIZE:
    case SC_MAXIMIZE: {
      // Stored now, because the IDCANCEL posted below closes the full form without keeping its
      // settings.
      KeepSettings();
      GetFindPatternState().bCompact = (nID & 0xFFF0) == SC_MINIMIZE;
      CRect rc;
      GetWindowRect(&rc);
      *m_pSavedRect = rc;
      CWaveWnd* pTarget = GetTarget();
      // Posted ahead of the open command, so the tool is closed first; OnFindPattern refuses to
      // open another while s_pOpenTool is set.
      PostMessage(WM_COMMAND, IDCANCEL, 0);
      if (CMainFrame* pFrame = GetMainFrame()) {
        // The open command works on the active wave window, so the target is activated first to
        // stay the target of the new form.
        if (pTarget && pFrame->GetActiveChart() != pTarget) pFrame->MDIActivate(pTarget);
        pFrame->PostMessage(WM_COMMAND, ID_TOOLBOX_FIND_PATTERN, 0);
      }
      break;
    }
    case SC_CLOSE:
      OnCancel();
      break;
    default:
      Default();
      break;
  }
}
