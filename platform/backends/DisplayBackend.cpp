/*
 * Creates a display backend by exact, case-sensitive name and gives backends a shared way to swap
 * their screen surface.
 */
#include "platform/backends/DisplayBackend.h"
#include "platform/backends/HeadlessDisplay.h"
#include "platform/backends/SdlDisplay.h"

std::unique_ptr<CDisplayBackend> OrvaCreateDisplayBackend(const std::string& name)
{
  if (name == "headless") return std::make_unique<CHeadlessDisplay>();
  if (name == "sdl") return std::make_unique<CSdlDisplay>();
  return nullptr;
}

BOOL CDisplayBackend::ReplaceScreenSurface(OrvaSurface*& pScreen, int width, int height)
{
  OrvaSurface* pNew = OrvaCreateSurface(width, height);
  if (!pNew) return FALSE;
  // Redirected before the old surface is destroyed, or the global screen would point to freed
  // memory.
  if (OrvaGetScreenSurface() == pScreen) OrvaSetScreenSurface(pNew);
  OrvaDestroySurface(pScreen);
  pScreen = pNew;
  return TRUE;
}
