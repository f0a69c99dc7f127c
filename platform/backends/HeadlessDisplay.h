// The screen in memory; input is injected through the window manager's test API.
#pragma once

#include "platform/backends/DisplayBackend.h"

// A display without a window: the cursor shape and the number of Present calls are merely
// recorded, for callers to query.
class CHeadlessDisplay : public CDisplayBackend {
 public:
  ~CHeadlessDisplay() override;
  BOOL Start(int width, int height, CDisplayInputSink* pSink, std::string* pError) override;
  OrvaSurface* GetScreen() override { return m_pScreen; }
  void Present(const RECT* lprc) override;
  BOOL ResizeScreen(int width, int height) override;
  void SetCursorShape(ORVA_CURSOR_SHAPE shape) override { m_shape = shape; }
  const char* GetName() const override { return "headless"; }

  ORVA_CURSOR_SHAPE GetCursorShape() const { return m_shape; }
  int GetPresentCount() const { return m_nPresents; }

 private:
  // Owned here; null until Start succeeds, and replaced through ReplaceScreenSurface when the size
  // changes.
  OrvaSurface* m_pScreen = nullptr;
  ORVA_CURSOR_SHAPE m_shape = ORVA_CURSOR_ARROW;
  int m_nPresents = 0;
};
