/*
 * Keeps values shared across the program and puts the main window's title back: an installed
 * procedure does it if there is one, otherwise the text from an earlier SaveMainCaption; without
 * either the title stays.
 */
#include "ui/ProgramState.h"

#include "platform/afxwin/WinApp.h"

int g_nHelpKind = 0;
int g_nHelpId = 0;
BOOL g_bScreenSaver = TRUE;

// COLORREF holds blue, green and red from the high byte down, so 0x00FFFF is yellow and 0x0000FF
// red.
COLORREF ChartColors[CHART_COLOR_COUNT] = {0x000000, 0xFFFFFF, 0x808080, 0x808080,
                                           0xC0C0C0, 0x00FFFF, 0x00FF00, 0x0000FF};

namespace {

MAINCAPTIONPROC s_pfnMainCaption = nullptr;
CString s_strSavedCaption;
bool s_bSaved = false;

}  // namespace

MAINCAPTIONPROC SetMainCaptionProc(MAINCAPTIONPROC pfn)
{
  MAINCAPTIONPROC old = s_pfnMainCaption;
  s_pfnMainCaption = pfn;
  return old;
}

void SaveMainCaption()
{
  CWnd* pMain = AfxGetMainWnd();
  if (pMain && pMain->m_hWnd) {
    pMain->GetWindowText(s_strSavedCaption);
    s_bSaved = true;
  }
}

void UpdateMainCaption()
{
  if (s_pfnMainCaption) {
    s_pfnMainCaption();
    return;
  }
  CWnd* pMain = AfxGetMainWnd();
  if (s_bSaved && pMain && pMain->m_hWnd) pMain->SetWindowText(s_strSavedCaption);
}
