// An SDL2 window is the screen: its client area shows the screen surface, scaled by an integer
// factor (ORVA_DISPLAY_SCALE, default 1); resizing the window resizes the screen.
#pragma once

#include "platform/backends/DisplayBackend.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
struct SDL_Rect;

class CSdlDisplay : public CDisplayBackend {
 public:
  ~CSdlDisplay() override;
  BOOL Start(int width, int height, CDisplayInputSink* pSink, std::string* pError) override;
  OrvaSurface* GetScreen() override { return m_pScreen; }
  void Present(const RECT* lprc) override;
  void PollInput() override;
  // Input is waited for on the display's connection where it has one; else polled every 10 ms.
  DWORD GetPollInterval() override;
  BOOL ResizeScreen(int width, int height) override;
  void SetCursorShape(ORVA_CURSOR_SHAPE shape) override;
  void SetCursorImage(const ORVA_CURSOR_IMAGE& image) override;
  void WarpPointer(POINT pt) override;
  void SetScreenSaverActive(BOOL bActive) override;
  const char* GetName() const override { return "sdl"; }

 private:
  BOOL MakeTexture();
  // The window's own surface in place of the renderer when the renderer draws in software anyway.
  BOOL UseWindowSurface();
  // The rectangles of the screen that drawing has changed since the last call (all of it after bFull).
  void TakeChangedRects(BOOL bFull, std::vector<SDL_Rect>& rects);
  POINT ToScreen(int x, int y) const;
  void WatchConnection();
  // FALSE when nothing came on the connection and nothing read from it since the last poll: the
  // queues are empty as that poll left them.
  BOOL QueuesMayHoldInput();

  CDisplayInputSink* m_pSink = nullptr;
  SDL_Window* m_pWindow = nullptr;
  SDL_Renderer* m_pRenderer = nullptr;
  SDL_Texture* m_pTexture = nullptr;
  SDL_Cursor* m_cursors[ORVA_CURSOR_NONE] = {};
  std::map<const ORVA_CURSOR_IMAGE*, SDL_Cursor*> m_imageCursors;  // made once for each picture
  OrvaSurface* m_pScreen = nullptr;
  int m_nScale = 1;
  BOOL m_bStarted = FALSE;
  BOOL m_bSurface = FALSE;  // drawing on the window's surface, not through the renderer
  BOOL m_bShowAll = TRUE;   // the next Present sends the whole screen
  // The connection's watcher wakes the UI thread when input arrives, then waits for it to be polled.
  int m_nConnection = -1;
  int m_stopPipe[2] = {-1, -1};
  std::thread m_watcher;
  std::mutex m_watchLock;
  std::condition_variable m_polled;
  unsigned m_nPolls = 0;
  BOOL m_bStopWatch = FALSE;
  BOOL m_bDataSeen = FALSE;  // under m_watchLock: the watcher found data since the last poll
  // UI thread: a call since the last poll may have read events off the connection into the queues.
  BOOL m_bMayHaveRead = TRUE;
  // The files of one drag and drop, between its begin and complete events: they come as one drop.
  BOOL m_bDropping = FALSE;
  std::vector<std::string> m_dropped;
};
