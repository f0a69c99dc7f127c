// The display: a screen surface that the window manager draws on, shown somewhere, and the input
// that comes from there.
//
// The window manager owns one backend, used only on the user-interface thread. It draws on
// GetScreen(), calls Present() when the screen has changed and the thread is about to wait, and asks
// PollInput() for input on each look at its queue; a backend that can only poll reports how soon it
// wants to be asked again through GetPollInterval(). A backend whose input comes from another thread
// (or from a test) hands it to the sink given to Start() and wakes the UI queue.
//
//   headless   the screen in memory; input comes from OrvaInject* calls of the test API.
//   sdl        an SDL2 window is the screen (optionally scaled by an integer factor).
#pragma once

#include "platform/base/Sync.h"
#include "platform/gdi/Surface.h"

#include <memory>
#include <string>
#include <vector>

enum ORVA_INPUT_KIND {
  ORVA_INPUT_MOUSEMOVE,
  ORVA_INPUT_BUTTONDOWN,
  ORVA_INPUT_BUTTONUP,
  ORVA_INPUT_WHEEL,
  ORVA_INPUT_KEYDOWN,
  ORVA_INPUT_KEYUP,
  ORVA_INPUT_CHAR,  // a character typed (Windows-1252), after its key down
  ORVA_INPUT_DROPFILES,
  ORVA_INPUT_RESIZE,  // the screen has a new size: pt holds width and height
  ORVA_INPUT_QUIT,    // the user closed the display
};

// Buttons of ORVA_INPUT_BUTTONDOWN/UP.
enum ORVA_BUTTON { ORVA_BUTTON_LEFT, ORVA_BUTTON_RIGHT, ORVA_BUTTON_MIDDLE };

struct ORVA_INPUT_EVENT {
  ORVA_INPUT_KIND kind = ORVA_INPUT_MOUSEMOVE;
  POINT pt = {0, 0};  // screen coordinates of mouse events and drops
  int button = ORVA_BUTTON_LEFT;
  int wheelDelta = 0;  // multiples of 120, positive away from the user
  UINT vk = 0;         // virtual key of key events
  UINT scanCode = 0;
  BOOL extended = FALSE;
  char ch = 0;     // ORVA_INPUT_CHAR: a Windows-1252 character
  DWORD code = 0;  // ORVA_INPUT_CHAR: a character beyond the code page (ch is 0), by code point
  std::vector<std::string> files;  // ORVA_INPUT_DROPFILES
};

class CDisplayInputSink {
 public:
  virtual ~CDisplayInputSink() = default;
  // Any thread: appends an event to the user-interface thread's input and wakes it.
  virtual void PostInput(const ORVA_INPUT_EVENT& event) = 0;
  // Any thread: input is waiting in the backend; the UI thread is woken to poll it.
  virtual void Wake() {}
};

// Cursor shapes the backends can show: the standard cursors.
enum ORVA_CURSOR_SHAPE {
  ORVA_CURSOR_ARROW,
  ORVA_CURSOR_IBEAM,
  ORVA_CURSOR_WAIT,
  ORVA_CURSOR_CROSS,
  ORVA_CURSOR_SIZENWSE,
  ORVA_CURSOR_SIZENESW,
  ORVA_CURSOR_SIZEWE,
  ORVA_CURSOR_SIZENS,
  ORVA_CURSOR_SIZEALL,
  ORVA_CURSOR_NO,
  ORVA_CURSOR_HAND,
  ORVA_CURSOR_APPSTARTING,
  ORVA_CURSOR_NONE,  // hidden
};

// The picture of a monochrome cursor made from a resource. Both masks hold 1 bit a pixel, rows top
// down, (width + 7) / 8 bytes a row, the leftmost pixel in the high bit. As on Windows: AND 0 and
// XOR 0 is black, AND 0 and XOR 1 white, AND 1 and XOR 0 transparent, AND 1 and XOR 1 inverted.
struct ORVA_CURSOR_IMAGE {
  int width = 0;
  int height = 0;
  POINT hotSpot = {0, 0};
  std::vector<BYTE> andMask;
  std::vector<BYTE> xorMask;
};

class CDisplayBackend {
 public:
  virtual ~CDisplayBackend() = default;

  // Opens the display with a screen of about width x height pixels; FALSE with a one-line reason.
  virtual BOOL Start(int width, int height, CDisplayInputSink* pSink, std::string* pError) = 0;
  virtual OrvaSurface* GetScreen() = 0;
  // Shows the screen (or the part inside lprc, NULL = all).
  virtual void Present(const RECT* lprc) = 0;
  // Reads waiting input and hands it to the sink; called on the UI thread.
  virtual void PollInput() {}
  // Milliseconds until PollInput should be called again without a wake; INFINITE when not needed.
  virtual DWORD GetPollInterval() { return INFINITE; }
  // Replaces the screen surface with one of a new size (after ORVA_INPUT_RESIZE); the old one is freed.
  virtual BOOL ResizeScreen(int width, int height) = 0;
  virtual void SetCursorShape(ORVA_CURSOR_SHAPE shape) {}
  // Shows a cursor of its own picture; the image lives as long as the program. Backends that cannot
  // show it show the arrow.
  virtual void SetCursorImage(const ORVA_CURSOR_IMAGE& image) { SetCursorShape(ORVA_CURSOR_ARROW); }
  // Moves the pointer (SetCursorPos); backends that cannot just remember it.
  virtual void WarpPointer(POINT pt) {}
  // Whether the desktop's screen saver may start while the program runs (on at the start); backends
  // without a desktop just remember it.
  virtual void SetScreenSaverActive(BOOL bActive) { m_bScreenSaverActive = bActive; }
  BOOL IsScreenSaverActive() const { return m_bScreenSaverActive; }
  virtual const char* GetName() const = 0;

 protected:
  // Puts a new surface of the size in place of pScreen (also as the screen surface when it is that),
  // freeing the old one; FALSE and nothing changed when none can be had.
  static BOOL ReplaceScreenSurface(OrvaSurface*& pScreen, int width, int height);

  BOOL m_bScreenSaverActive = TRUE;
};

// A backend by name: "headless" or "sdl"; NULL for an unknown name.
std::unique_ptr<CDisplayBackend> OrvaCreateDisplayBackend(const std::string& name);
