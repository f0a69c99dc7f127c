// The display the window manager draws on, and the hooks that join it to the message queues.
#include "platform/user/Display.h"
#include "platform/backends/DisplayBackend.h"
#include "platform/user/UserPrivate.h"

#include <cstdlib>
#include <cstring>

namespace user {

void CreateDesktop(int width, int height);
void DestroyAllWindows();
CDisplayInputSink* InputSink();
void AttachInput(CMessageQueue* q);
void DetachInput();
LRESULT DeliverSent(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
bool TakeScreenDirty();
void AttachThreadSources();

namespace {

// The running display. It is null before the first start and after a stop, and EnsureStarted takes
// null as the sign to start a headless one of 1024 x 768.
std::unique_ptr<CDisplayBackend> g_backend;
// True while OrvaStartDisplay installs its hooks and builds the desktop, so that a call to
// EnsureStarted from inside that work returns at once.
bool g_starting = false;

BOOL MatchWindow(HWND hWndMsg, HWND hWndFilter)
{
  return IsChild(hWndFilter, hWndMsg);
}

void CursorPos(POINT* pt)
{
  GetCursorPos(pt);
}

}  // namespace

void EnsureStarted()
{
  if (g_backend || g_starting) return;
  std::string error;
  OrvaStartDisplay("headless", 1024, 768, &error);
}

CDisplayBackend* Backend()
{
  return g_backend.get();
}

OrvaSurface* Screen()
{
  EnsureStarted();
  return g_backend->GetScreen();
}

void PresentIfDirty()
{
  // Drawing marks the parts of the screen it changed, also where no window DC was released.
  const bool bReleased = TakeScreenDirty();
  if (g_backend && (bReleased || OrvaSurfaceIsDirty(g_backend->GetScreen()))) g_backend->Present(nullptr);
}

}  // namespace user

using namespace user;

BOOL OrvaStartDisplay(const char* name, int width, int height, std::string* pError)
{
  // The old display is closed before the new name is looked up, so a start that fails leaves no
  // display running.
  OrvaStopDisplay();
  std::unique_ptr<CDisplayBackend> backend = OrvaCreateDisplayBackend(name ? name : "");
  if (!backend) {
    if (pError) *pError = std::string("unknown display \"") + (name ? name : "") + "\" (use headless or sdl)";
    return FALSE;
  }
  if (!backend->Start(width, height, InputSink(), pError)) return FALSE;
  g_starting = true;
  g_backend = std::move(backend);
  OrvaSetScreenSurface(g_backend->GetScreen());
  CMessageQueue::SetSentMessageHandler(DeliverSent);
  CMessageQueue::SetWindowMatcher(MatchWindow);
  CMessageQueue::SetCursorPosProc(CursorPos);
  AttachInput(CMessageQueue::GetCurrent());
  AttachThreadSources();
  // The desktop takes its size from the screen the backend really made, not from the width and
  // height asked for.
  CreateDesktop(g_backend->GetScreen()->width, g_backend->GetScreen()->height);
  g_starting = false;
  return TRUE;
}

BOOL OrvaStartDisplayFromEnvironment(int width, int height, std::string* pError)
{
  const char* name = std::getenv("ORVA_DISPLAY");
  // An unset variable and an empty one both choose sdl.
  return OrvaStartDisplay(name && *name ? name : "sdl", width, height, pError);
}

void OrvaStopDisplay()
{
  if (!g_backend) return;
  // The windows go while the backend still exists, and the screen pointer is cleared before the
  // backend it came from is freed.
  DestroyAllWindows();
  DetachInput();
  OrvaSetScreenSurface(nullptr);
  g_backend.reset();
}

CDisplayBackend* OrvaGetDisplayBackend()
{
  EnsureStarted();
  return g_backend.get();
}

void OrvaPresentScreen()
{
  PresentIfDirty();
}
