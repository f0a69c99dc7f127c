/*
 * Shows the program's memory screen in an SDL window and turns SDL events into ORVA_INPUT_EVENT
 * records for the sink. Start picks one of two ways to draw, the window's own surface or a
 * renderer with a texture, and Present copies the changed rectangles that way. When the window has
 * an X11 connection descriptor, a watcher thread sleeps on it and wakes the UI thread, which reads
 * the events in PollInput; otherwise the caller polls at intervals. m_watchLock guards what both
 * threads share: the stop flag, the data-seen flag and the poll counter.
 */
#include "platform/backends/SdlDisplay.h"
#include "platform/backends/SdlLibrary.h"
#include "platform/base/Text.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Virtual keys of the Windows keyboard for SDL key codes; 0 for keys without one.
UINT VirtualKeyOf(SDL_Keycode key)
{
  // SDL's letter key codes are lower case while virtual keys use the upper case codes. The ranges
  // rely on consecutive codes on both sides: F5 gives 0x70 + 4 = 0x74 and keypad 5 gives 0x61 + 4
  // = 0x65.
  if (key >= SDLK_a && key <= SDLK_z) return UINT('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return UINT('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return UINT(0x70 + (key - SDLK_F1));
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return UINT(0x61 + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_BACKSPACE:
      return 0x08;
    case SDLK_TAB:
      return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 0x0D;
    // Left and right modifiers share one virtual key; for Ctrl and Alt, IsExtendedKey still tells
    // the sides apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 0x11;
    case SDLK_LALT:
    case SDLK_RALT:
      return 0x12;
    case SDLK_PAUSE:
      return 0x13;
    case SDLK_CAPSLOCK:
      return 0x14;
    case SDLK_ESCAPE:
      return 0x1B;
    case SDLK_SPACE:
      return 0x20;
    case SDLK_PAGEUP:
      return 0x21;
    case SDLK_PAGEDOWN:
      return 0x22;
    case SDLK_END:
      return 0x23;
    case SDLK_HOME:
      return 0x24;
    case SDLK_LEFT:
      return 0x25;
    case SDLK_UP:
      return 0x26;
    case SDLK_RIGHT:
      return 0x27;
    case SDLK_DOWN:
      return 0x28;
    case SDLK_PRINTSCREEN:
      return 0x2C;
    case SDLK_INSERT:
      return 0x2D;
    case SDLK_DELETE:
      return 0x2E;
    case SDLK_HELP:
      return 0x2F;
    // SDL places keypad 0 after keypad 9, so the range above cannot cover it.
    case SDLK_KP_0:
      return 0x60;
    case SDLK_KP_MULTIPLY:
      return 0x6A;
    case SDLK_KP_PLUS:
      return 0x6B;
    case SDLK_KP_MINUS:
      return 0x6D;
    case SDLK_KP_PERIOD:
      return 0x6E;
    case SDLK_KP_DIVIDE:
      return 0x6F;
    case SDLK_NUMLOCKCLEAR:
      return 0x90;
    case SDLK_SCROLLLOCK:
      return 0x91;
    case SDLK_SEMICOLON:
      return 0xBA;
    case SDLK_EQUALS:
      return 0xBB;
    case SDLK_COMMA:
      return 0xBC;
    case SDLK_MINUS:
      return 0xBD;
    case SDLK_PERIOD:
      return 0xBE;
    case SDLK_SLASH:
      return 0xBF;
    case SDLK_BACKQUOTE:
      return 0xC0;
    case SDLK_LEFTBRACKET:
      return 0xDB;
    case SDLK_BACKSLASH:
      return 0xDC;
    case SDLK_RIGHTBRACKET:
      return 0xDD;
    case SDLK_QUOTE:
      return 0xDE;
    default:
      return 0;
  }
}

// Tells apart keys that share a virtual key, such as keypad Enter from Return, both 0x0D, and
// marks the separate navigation keys.
bool IsExtendedKey(SDL_Keycode key)
{
  switch (key) {
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE:
      return true;
    default:
      return false;
  }
}

// One Windows-1252 byte for a UTF-8 character of the Latin-1 range; 0 for others.
char Latin1Of(const char* utf8)
{
  unsigned char c0 = (unsigned char)utf8[0];
  if (c0 < 0x80) return (char)c0;
  if ((c0 & 0xE0) == 0xC0 && utf8[1]) {
    // Joins 5 bits of the first byte with 6 of the second: C3 A9 gives 0xC0 | 0x29 = 0xE9. Codes
    // 0x80 to 0x9F are left out because Windows-1252 has other characters there.
    unsigned cp = ((c0 & 0x1Fu) << 6) | ((unsigned char)utf8[1] & 0x3Fu);
    if (cp >= 0xA0 && cp <= 0xFF) return (char)cp;
  }
  return 0;
}

}  // namespace

// Also cleans up after a Start that failed half way, so each part is checked before it is
// released. The watcher ends first because it uses the pipe and the sink; after that the SDL
// objects go before the video subsystem.
CSdlDisplay::~CSdlDisplay()
{
  if (m_watcher.joinable()) {
    {
      std::lock_guard<std::mutex> guard(m_watchLock);
      m_bStopWatch = TRUE;
    }
    // The thread may be waiting on the condition or sleeping in poll, so both are woken: the
    // notification ends the first, the byte in the pipe the second.
    m_polled.notify_all();
    const char stop = 0;
    if (::write(m_stopPipe[1], &stop, 1) < 0) {
    }
    m_watcher.join();
  }
  for (int fd : m_stopPipe)
    if (fd >= 0) ::close(fd);
  for (SDL_Cursor*& c : m_cursors)
    if (c) SDL_FreeCursor(c);
  for (auto& [image, c] : m_imageCursors)
    if (c) SDL_FreeCursor(c);
  if (m_pTexture) SDL_DestroyTexture(m_pTexture);
  if (m_pRenderer) SDL_DestroyRenderer(m_pRenderer);
  if (m_pWindow) SDL_DestroyWindow(m_pWindow);
  if (m_pScreen) {
    // The global pointer is cleared only if it still refers to this surface.
    if (OrvaGetScreenSurface() == m_pScreen) OrvaSetScreenSurface(nullptr);
    OrvaDestroySurface(m_pScreen);
  }
  if (m_bStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

// FALSE for SDL's software renderer and for OpenGL drawn by a software rasteriser.
BOOL RendererIsAccelerated(SDL_Renderer* pRenderer)
{
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(pRenderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) return FALSE;
  // The accelerated flag is taken at its word for other renderers. The prefix also matches names
  // such as "opengles2", and for these the driver's own name decides, since a software rasteriser
  // can stand behind OpenGL.
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return TRUE;
  typedef const unsigned char* (*GetStringProc)(unsigned int);
  auto getString = reinterpret_cast<GetStringProc>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = getString ? (const char*)getString(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return TRUE;
  return !std::strstr(name, "llvmpipe") && !std::strstr(name, "softpipe") && !std::strstr(name, "Software");
}

// TRUE when OpenGL can only draw in software here: no graphics device to draw with, or software asked
// for. Loading the software rasteriser just to find that out costs tens of megabytes.
BOOL OpenGlDrawsInSoftware()
{
  // An empty value and "0" count as not asked for.
  if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && std::strcmp(soft, "0") != 0)
    return TRUE;
  if (::access("/dev/nvidiactl", F_OK) == 0) return FALSE;
  DIR* pDir = ::opendir("/dev/dri");
  if (!pDir) return TRUE;
  // Any entry not starting with a dot counts as a graphics device; a missing or empty directory
  // means there is none.
  BOOL bNone = TRUE;
  while (dirent* pEntry = ::readdir(pDir))
    if (pEntry->d_name[0] != '.') bNone = FALSE;
  ::closedir(pDir);
  return bNone;
}

// The display named by the environment that could not be opened.
std::string CannotOpenText()
{
  std::string text;
  // With both variables set, the text reads like "cannot open the display DISPLAY=:0 nor
  // WAYLAND_DISPLAY=wayland-0".
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value)
      text += std::string(text.empty() ? "" : " nor ") + name + "=" + value;
  return "cannot open the display " + text;
}

}  // namespace

// Returns FALSE with a reason in pError at the first step that fails, and leaves what was made so
// far to the destructor. The watcher starts last, when everything it uses is in place.
BOOL CSdlDisplay::Start(int width, int height, CDisplayInputSink* pSink, std::string* pError)
{
  m_pSink = pSink;
  if (const char* scale = std::getenv("ORVA_DISPLAY_SCALE")) {
    int n = std::atoi(scale);
    // Values outside 1 to 8, and text without a leading number, leave m_nScale as it was.
    if (n >= 1 && n <= 8) m_nScale = n;
  }
  // SDL falls back to drivers that show nothing; without a display to open, say so instead.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // A driver named explicitly skips the checks for a display, so even "dummy" or "offscreen" can
  // be used on purpose.
  bool chosen = asked && *asked;
  if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    if (pError) *pError = "no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return FALSE;
  }
  // The desktop's screen saver works as usual; the program switches it off only for a while.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (pError)
      *pError = chosen ? std::string("no display to open (") + SDL_GetError() + ")" : CannotOpenText();
    return FALSE;
  }
  // Set before the next checks, so the destructor also shuts the subsystem down when one of them
  // fails.
  m_bStarted = TRUE;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!chosen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    if (pError) *pError = CannotOpenText();
    return FALSE;
  }
  m_pWindow = SDL_CreateWindow("OrvaPro 98", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               width * m_nScale, height * m_nScale, SDL_WINDOW_RESIZABLE);
  if (!m_pWindow) {
    if (pError) *pError = std::string("cannot open a window on the display (") + SDL_GetError() + ")";
    return FALSE;
  }
  // A renderer that draws in software (SDL's own, or OpenGL without a graphics processor) costs more
  // than the window's plain surface, which takes the screen as it is when it is not scaled.
  if (m_nScale == 1 && OpenGlDrawsInSoftware()) m_bSurface = UseWindowSurface();
  if (!m_bSurface) m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, 0);
  // Only at scale 1 can the window surface replace the renderer, because Present copies pixels to
  // it one to one.
  if (m_pRenderer && m_nScale == 1 && !RendererIsAccelerated(m_pRenderer)) {
    // The renderer has to go before the window surface is asked for, as SDL does not support using
    // both on one window.
    SDL_DestroyRenderer(m_pRenderer);
    m_pRenderer = nullptr;
    m_bSurface = UseWindowSurface();
    if (!m_bSurface) m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, 0);
  }
  if (!m_bSurface && !m_pRenderer) m_pRenderer = SDL_CreateRenderer(m_pWindow, -1, SDL_RENDERER_SOFTWARE);
  if (!m_bSurface && !m_pRenderer) {
    if (pError) *pError = std::string("cannot draw on the display (") + SDL_GetError() + ")";
    return FALSE;
  }
  m_pScreen = OrvaCreateSurface(width, height);
  if (!m_pScreen || (!m_bSurface && !MakeTexture())) {
    if (pError) *pError = "cannot make the screen surface";
    return FALSE;
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
  SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
  SDL_StartTextInput();
  m_nConnection = OrvaSdlX11ConnectionFd(m_pWindow);
  // Without a descriptor or a pipe there is no watcher, and GetPollInterval falls back to regular
  // polling.
  if (m_nConnection >= 0 && ::pipe2(m_stopPipe, O_CLOEXEC) == 0)
    m_watcher = std::thread([this] { WatchConnection(); });
  return TRUE;
}

// Runs on the watcher thread. Each round sleeps until the connection has data, wakes the UI
// thread, and then waits for a PollInput. Without that wait, poll would return at once again and
// again while the data lies unread.
void CSdlDisplay::WatchConnection()
{
  std::unique_lock<std::mutex> guard(m_watchLock);
  while (!m_bStopWatch) {
    // Noted before the sleep, so a PollInput that runs before the wait below is not missed: the
    // counter differs and the wait ends at once.
    const unsigned nPolls = m_nPolls;
    guard.unlock();
    pollfd fds[2] = {{m_nConnection, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    int n = ::poll(fds, 2, -1);
    guard.lock();
    // A connection that was closed or broke ends the thread, since poll would report it without
    // pause.
    if (m_bStopWatch || (n > 0 && (fds[1].revents || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)))))
      break;
    if (n <= 0) continue;
    // Data waits on the connection: wake the UI thread and wait until it has read it.
    m_bDataSeen = TRUE;
    // Released during Wake, because the UI thread takes the same lock in PollInput.
    guard.unlock();
    m_pSink->Wake();
    guard.lock();
    m_polled.wait(guard, [&] { return m_bStopWatch || m_nPolls != nPolls; });
  }
}

DWORD CSdlDisplay::GetPollInterval()
{
  // Nobody would wake the caller without a watcher, so it has to look again every 10.
  if (!m_watcher.joinable()) return 10;
  if (!QueuesMayHoldInput()) return INFINITE;
  // Events that came in with other traffic sit in the client's queue, not on the connection.
  SDL_PumpEvents();
  // Events already queued in SDL raise no new activity on the connection, so the caller must not
  // sleep while there are some: 0 sends it straight back to read them.
  m_bMayHaveRead = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  return m_bMayHaveRead ? 0 : INFINITE;
}

BOOL CSdlDisplay::QueuesMayHoldInput()
{
  std::lock_guard<std::mutex> guard(m_watchLock);
  return m_bDataSeen || m_bMayHaveRead;
}

BOOL CSdlDisplay::UseWindowSurface()
{
  // Keeps SDL from putting a renderer of its own behind the window surface. The hint has to be set
  // before the surface is first requested.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* pWindowSurface = SDL_GetWindowSurface(m_pWindow);
  // Present copies rows with memcpy, so the surface must have the screen's own layout: 4 bytes a
  // pixel, with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
  return pWindowSurface && pWindowSurface->format->BytesPerPixel == 4 &&
         pWindowSurface->format->Rmask == 0x00FF0000 && pWindowSurface->format->Gmask == 0x0000FF00 &&
         pWindowSurface->format->Bmask == 0x000000FF;
}

// Expects a renderer and a screen. The texture is as large as the unscaled screen; scaling happens
// when it is drawn.
BOOL CSdlDisplay::MakeTexture()
{
  if (m_pTexture) SDL_DestroyTexture(m_pTexture);
  m_pTexture = SDL_CreateTexture(m_pRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 m_pScreen->width, m_pScreen->height);
  return m_pTexture != nullptr;
}

void CSdlDisplay::TakeChangedRects(BOOL bFull, std::vector<SDL_Rect>& rects)
{
  std::vector<RECT> dirty;
  // Taken even for a full redraw, so the same changes are not sent again next time.
  OrvaTakeSurfaceDirtyRects(m_pScreen, dirty);
  if (bFull) {
    rects.push_back(SDL_Rect{0, 0, m_pScreen->width, m_pScreen->height});
    return;
  }
  for (const RECT& r : dirty) rects.push_back(SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
}

// What to send comes from the surface's dirty rectangles, or is the whole screen when m_bShowAll
// is set; lprc is not consulted.
void CSdlDisplay::Present(const RECT* lprc)
{
  if (!m_pScreen || (!m_bSurface && !m_pTexture)) return;
  std::vector<SDL_Rect> rects;
  TakeChangedRects(m_bShowAll, rects);
  m_bShowAll = FALSE;
  if (rects.empty()) return;
  // Waiting for the server's answer reads the events that came before it.
  m_bMayHaveRead = TRUE;
  const DWORD* pixels = (const DWORD*)m_pScreen->pixels;
  // stride counts pixels and pitch bytes: 640 pixels make 2560 bytes.
  const int pitch = int(m_pScreen->stride * sizeof(DWORD));
  if (m_bSurface) {
    SDL_Surface* pWindowSurface = SDL_GetWindowSurface(m_pWindow);
    if (!pWindowSurface) return;
    for (const SDL_Rect& r : rects) {
      // The window may be smaller than the screen until a resize is handled, so each rectangle is
      // clipped to it. A negative row count skips the loop, and a negative column count is raised
      // to 0 before it becomes a size.
      const int cols = std::min(r.w, pWindowSurface->w - r.x), rows = std::min(r.h, pWindowSurface->h - r.y);
      for (int k = 0; k < rows; ++k)
        std::memcpy((BYTE*)pWindowSurface->pixels + size_t(r.y + k) * pWindowSurface->pitch + size_t(r.x) * 4,
                    pixels + size_t(r.y + k) * m_pScreen->stride + r.x, std::max(0, cols) * sizeof(DWORD));
    }
    SDL_UpdateWindowSurfaceRects(m_pWindow, rects.data(), int(rects.size()));
    return;
  }
  for (const SDL_Rect& r : rects)
    SDL_UpdateTexture(m_pTexture, &r, pixels + size_t(r.y) * m_pScreen->stride + r.x, pitch);
  // SDL does not keep the back buffer's contents between presents, so the whole texture is drawn
  // each time although only parts were updated.
  SDL_RenderClear(m_pRenderer);
  SDL_Rect dst = {0, 0, m_pScreen->width * m_nScale, m_pScreen->height * m_nScale};
  SDL_RenderCopy(m_pRenderer, m_pTexture, nullptr, &dst);
  SDL_RenderPresent(m_pRenderer);
}

BOOL CSdlDisplay::ResizeScreen(int width, int height)
{
  // The new window surface or texture does not hold the picture yet, so the next Present must send
  // all of it.
  m_bShowAll = TRUE;
  m_bMayHaveRead = TRUE;
  if (!ReplaceScreenSurface(m_pScreen, width, height)) return FALSE;
  return m_bSurface ? SDL_GetWindowSurface(m_pWindow) != nullptr : MakeTexture();
}

POINT CSdlDisplay::ToScreen(int x, int y) const
{
  // The division maps each block of m_nScale window pixels to one screen pixel: at scale 2, both
  // 200 and 201 give 100.
  return POINT{x / m_nScale, y / m_nScale};
}

// Drains SDL's queue and posts what the program needs. Inside the switch, break leads on to
// PostInput, while continue drops the event and fetches the next.
void CSdlDisplay::PollInput()
{
  if (m_watcher.joinable()) {
    // The program asks for input many times between events.
    if (!QueuesMayHoldInput()) return;
    {
      std::lock_guard<std::mutex> guard(m_watchLock);
      // Cleared before the reading starts, so data that arrives meanwhile can raise the flag
      // again. The counter releases the watcher from its wait.
      m_bDataSeen = FALSE;
      ++m_nPolls;
    }
    m_polled.notify_all();
  }
  // Lowered before the loop, not after it: Present, called below for an exposed window, may raise
  // it again.
  m_bMayHaveRead = FALSE;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ORVA_INPUT_EVENT ev;
    switch (e.type) {
      case SDL_QUIT:
        ev.kind = ORVA_INPUT_QUIT;
        break;
      case SDL_MOUSEMOTION:
        ev.kind = ORVA_INPUT_MOUSEMOVE;
        ev.pt = ToScreen(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
            e.button.button != SDL_BUTTON_MIDDLE)
          continue;
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? ORVA_INPUT_BUTTONDOWN : ORVA_INPUT_BUTTONUP;
        ev.pt = ToScreen(e.button.x, e.button.y);
        ev.button = e.button.button == SDL_BUTTON_LEFT    ? ORVA_BUTTON_LEFT
                    : e.button.button == SDL_BUTTON_RIGHT ? ORVA_BUTTON_RIGHT
                                                          : ORVA_BUTTON_MIDDLE;
        break;
      case SDL_MOUSEWHEEL: {
        ev.kind = ORVA_INPUT_WHEEL;
        int x, y;
        SDL_GetMouseState(&x, &y);
        ev.pt = ToScreen(x, y);
        // One notch is 120, the unit of Windows wheel messages. A purely horizontal movement gives
        // 0 and is dropped.
        ev.wheelDelta = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * 120;
        if (!ev.wheelDelta) continue;
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        ev.kind = e.type == SDL_KEYDOWN ? ORVA_INPUT_KEYDOWN : ORVA_INPUT_KEYUP;
        ev.vk = VirtualKeyOf(e.key.keysym.sym);
        ev.scanCode = UINT(e.key.keysym.scancode);
        ev.extended = IsExtendedKey(e.key.keysym.sym);
        if (!ev.vk) continue;
        break;
      case SDL_TEXTINPUT: {
        // Plain ASCII characters are made from the keys by TranslateMessage; others come as they are.
        char c = Latin1Of(e.text.text);
        DWORD code = 0;
        // A longer character outside the Latin-1 range goes on as a code in ev.code: the euro sign
        // arrives as 0x20AC. One within it, such as 0xE9, goes on as a byte in ev.ch.
        if (!c && OrvaUtf8CharLength(e.text.text, int(std::strlen(e.text.text)), &code) > 1) {
          ev.kind = ORVA_INPUT_CHAR;
          ev.code = code;
          break;
        }
        if ((unsigned char)c < 0x80) continue;
        ev.kind = ORVA_INPUT_CHAR;
        ev.ch = c;
        break;
      }
      case SDL_DROPBEGIN:
        // Between the begin and complete events the files are collected, so that dropping several
        // gives one input event with all of them. A file that comes outside such a pair is posted
        // by itself.
        m_bDropping = TRUE;
        m_dropped.clear();
        continue;
      case SDL_DROPFILE: {
        std::string file = e.drop.file ? e.drop.file : "";
        // SDL leaves this string to the receiver to free, so it is copied first.
        SDL_free(e.drop.file);
        if (m_bDropping) {
          m_dropped.push_back(file);
          continue;
        }
        ev.kind = ORVA_INPUT_DROPFILES;
        int x, y;
        SDL_GetMouseState(&x, &y);
        ev.pt = ToScreen(x, y);
        ev.files.push_back(file);
        break;
      }
      case SDL_DROPCOMPLETE: {
        m_bDropping = FALSE;
        if (m_dropped.empty()) continue;
        ev.kind = ORVA_INPUT_DROPFILES;
        int x, y;
        SDL_GetMouseState(&x, &y);
        ev.pt = ToScreen(x, y);
        ev.files.swap(m_dropped);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          ev.kind = ORVA_INPUT_RESIZE;
          ev.pt = POINT{e.window.data1 / m_nScale, e.window.data2 / m_nScale};
          // A window smaller than one scaled pixel would ask for an empty screen.
          if (ev.pt.x < 1 || ev.pt.y < 1) continue;
          break;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          // An exposed area need not be dirty in the screen surface, so everything is shown again.
          m_bShowAll = TRUE;
          Present(nullptr);
        }
        continue;
      default:
        continue;
    }
    m_pSink->PostInput(ev);
  }
}

void CSdlDisplay::SetCursorShape(ORVA_CURSOR_SHAPE shape)
{
  m_bMayHaveRead = TRUE;
  // Returns before the arrays are indexed, because ORVA_CURSOR_NONE is the size of kSystem and not
  // a valid index into it.
  if (shape == ORVA_CURSOR_NONE) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  // The order must follow the values of ORVA_CURSOR_SHAPE, as the shape is the index.
  static const SDL_SystemCursor kSystem[ORVA_CURSOR_NONE] = {
    SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_WAIT,
    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW,
    SDL_SYSTEM_CURSOR_SIZEWE,    SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZEALL,
    SDL_SYSTEM_CURSOR_NO,        SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_WAITARROW};
  // Made at first use and kept until the destructor frees it.
  if (!m_cursors[shape]) m_cursors[shape] = SDL_CreateSystemCursor(kSystem[shape]);
  if (m_cursors[shape]) SDL_SetCursor(m_cursors[shape]);
  SDL_ShowCursor(SDL_ENABLE);
}

void CSdlDisplay::SetCursorImage(const ORVA_CURSOR_IMAGE& image)
{
  m_bMayHaveRead = TRUE;
  // The cache key is the image's address, not its contents, so a change to an image already shown
  // has no effect here.
  auto it = m_imageCursors.find(&image);
  if (it == m_imageCursors.end()) {
    SDL_Cursor* c = nullptr;
    // SDL wants whole bytes a row; its data bit is black and its mask bit opaque, data without mask
    // inverts the screen as XOR with AND does.
    int stride = (image.width + 7) / 8;
    size_t bytes = size_t(stride) * size_t(image.height);
    // Only widths in whole bytes can be passed on unchanged, and both masks must be long enough:
    // 32 x 32 pixels need 4 * 32 = 128 bytes each.
    if (image.width > 0 && image.height > 0 && image.width % 8 == 0 && image.andMask.size() >= bytes &&
        image.xorMask.size() >= bytes) {
      std::vector<Uint8> data(bytes), mask(bytes);
      for (size_t i = 0; i < bytes; ++i) {
        // For one pixel, AND 0 with XOR 0 gives data 1, mask 1, black; AND 0 with XOR 1 gives 0,
        // 1, white; AND 1 with XOR 0 gives 0, 0, transparent; AND 1 with XOR 1 gives 1, 0,
        // inverted.
        data[i] = Uint8(~(image.andMask[i] ^ image.xorMask[i]));
        mask[i] = Uint8(~image.andMask[i]);
      }
      c = SDL_CreateCursor(data.data(), mask.data(), image.width, image.height, image.hotSpot.x,
                           image.hotSpot.y);
    }
    // A failure is stored as null too, so the conversion is not tried again and the arrow stands
    // in each time.
    it = m_imageCursors.emplace(&image, c).first;
  }
  if (!it->second) {
    SetCursorShape(ORVA_CURSOR_ARROW);
    return;
  }
  SDL_SetCursor(it->second);
  SDL_ShowCursor(SDL_ENABLE);
}

void CSdlDisplay::SetScreenSaverActive(BOOL bActive)
{
  CDisplayBackend::SetScreenSaverActive(bActive);
  // Calls to SDL may read waiting events into its queue, where the watcher cannot see them, so the
  // next PollInput has to look.
  m_bMayHaveRead = TRUE;
  if (bActive)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

void CSdlDisplay::WarpPointer(POINT pt)
{
  m_bMayHaveRead = TRUE;
  if (m_pWindow)
    SDL_WarpMouseInWindow(m_pWindow, pt.x * m_nScale + m_nScale / 2, pt.y * m_nScale + m_nScale / 2);
}
