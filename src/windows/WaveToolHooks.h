// The tools that follow the wave windows (the Spectrum dialog, Find Pattern) live in a higher layer;
// they register a listener here at start-up and the wave windows tell every listener what happened.
#pragma once

class CWaveWnd;

class CWaveToolListener {
 public:
  virtual ~CWaveToolListener() = default;
  // The window's cursor moved (CWaveWnd::SetCursor) to the frame given.
  virtual void OnCursorMoved(CWaveWnd* pWnd, int nPosition) {}
  // A wave window was activated, or (with none) the active one was deactivated.
  virtual void OnWaveActivated(CWaveWnd* pWnd) {}
  // The window's channel view changed: 0 both channels, 1 right only, 2 left only.
  virtual void OnChannelViewChanged(CWaveWnd* pWnd, int nView) {}
  // The window's resolution or vertical zoom changed, or it was activated.
  virtual void OnWaveViewChanged(CWaveWnd* pWnd) {}
};

// Adds a listener (once); listeners are called in the order of their registration.
void RegisterWaveToolListener(CWaveToolListener* pListener);
void UnregisterWaveToolListener(CWaveToolListener* pListener);

void NotifyWaveCursorMoved(CWaveWnd* pWnd, int nPosition);
void NotifyWaveActivated(CWaveWnd* pWnd);
void NotifyWaveChannelViewChanged(CWaveWnd* pWnd, int nView);
void NotifyWaveViewChanged(CWaveWnd* pWnd);
