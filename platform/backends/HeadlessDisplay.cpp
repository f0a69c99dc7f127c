/*
 * Keeps the screen as a plain memory surface, created by Start and destroyed with the display;
 * Present only counts calls and clears the dirty state.
 */
#include "platform/backends/HeadlessDisplay.h"

CHeadlessDisplay::~CHeadlessDisplay()
{
  if (m_pScreen) {
    // The global screen pointer is cleared first, so it does not outlive the surface.
    if (OrvaGetScreenSurface() == m_pScreen) OrvaSetScreenSurface(nullptr);
    OrvaDestroySurface(m_pScreen);
  }
}

BOOL CHeadlessDisplay::Start(int width, int height, CDisplayInputSink* pSink, std::string* pError)
{
  m_pScreen = OrvaCreateSurface(width, height);
  if (!m_pScreen) {
    if (pError)
      *pError =
        "cannot make a screen of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    return FALSE;
  }
  return TRUE;
}

BOOL CHeadlessDisplay::ResizeScreen(int width, int height)
{
  return ReplaceScreenSurface(m_pScreen, width, height);
}

void CHeadlessDisplay::Present(const RECT* lprc)
{
  ++m_nPresents;
  // Nothing to send: the screen is read where it lies.
  OrvaTakeSurfaceDirty(m_pScreen, nullptr);
}
