/*
 * Creates the modeless block tools and swaps their forms through posted commands, so a tool's own
 * handler can ask for the swap without being destroyed while it runs.
 */
#include "tools/EditToolForms.h"

#include "shell/MainFrame.h"
#include "shell/OrvaModelessDialog.h"
#include "ui/MessageBoxes.h"
#include "ui/TimeTexts.h"
#include "windows/WaveWnd.h"

void SwitchToolForm(CWnd* pTool, unsigned nCommand)
{
  // Both are posted: the tool is gone before the command looks for an open tool.
  if (pTool && pTool->m_hWnd) pTool->PostMessage(WM_COMMAND, IDCANCEL, 0);
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->PostMessage(WM_COMMAND, nCommand, 0);
}

CString FormatBlockLength(CWaveWnd* pWnd, int nFrames)
{
  char time[64] = "";
  // Without a window the rate is taken as 1, which counts each frame as a second.
  FormatSampleTimeBuf(nFrames, pWnd ? pWnd->GetSampleRate() : 1, time);
  CString text;
  text.Format(5382, time, nFrames);
  return text;
}

void OpenBlockTool(CWaveWnd* pWnd, CRuntimeClass* pClass, COrvaModelessDialog* (*pfnMake)(CWaveWnd*))
{
  const UINT kSelectBlock = 5366;
  if (!pWnd) return;
  if (!pWnd->HasBlock()) {
    ErrorBoxId(kSelectBlock);
    return;
  }
  CMainFrame* pFrame = GetMainFrame();
  // An open tool is recognised by its runtime class, whichever wave window it belongs to.
  if (pFrame && pFrame->FindModeless(pClass)) return;
  COrvaModelessDialog* pTool = pfnMake(pWnd);
  if (!pTool->Create(pTool->GetTemplateId(), pWnd, TRUE, FALSE, nullptr)) {
    delete pTool;
    return;
  }
  pTool->ShowWindow(SW_SHOW);
}
