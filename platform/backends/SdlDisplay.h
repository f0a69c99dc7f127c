// An SDL2 window is the screen: its client area shows the screen surface, scaled by an integer
// factor (ORVA_DISPLAY_SCALE, default 1); resizing the window resizes the screen.
#pragma once

#include "platform/backends/DisplayBackend.h"

#include <map>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;

class CSdlDisplay : public CDisplayBackend {
 public:
  ~CSdlDisplay() override;
  BOOL Start(int width, int height, CDisplayInputSink* pSink, std::string* pError) override;
  OrvaSurface* GetScreen() override { return m_pScreen; }
  void Present(const RECT* lprc) override;
  void PollInput() override;
  DWORD GetPollInterval() override { return 10; }
  BOOL ResizeScreen(int width, int height) override;
  void SetCursorShape(ORVA_CURSOR_SHAPE shape) override;
  void SetCursorImage(const ORVA_CURSOR_IMAGE& image) override;
  void WarpPointer(POINT pt) override;
  const char* GetName() const override { return "sdl"; }

 private:
  BOOL MakeTexture();
  POINT ToScreen(int x, int y) const;

  CDisplayInputSink* m_pSink = nullptr;
  SDL_Window* m_pWindow = nullptr;
  SDL_Renderer* m_pRenderer = nullptr;
  SDL_Texture* m_pTexture = nullptr;
  SDL_Cursor* m_cursors[ORVA_CURSOR_NONE] = {};
  std::map<const ORVA_CURSOR_IMAGE*, SDL_Cursor*> m_imageCursors;  // made once for each picture
  OrvaSurface* m_pScreen = nullptr;
  int m_nScale = 1;
  BOOL m_bStarted = FALSE;
};
