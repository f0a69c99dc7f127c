// What a chart needs of the main frame: its bookkeeping of child windows, view synchronisation, the
// button bar and the overview strip, and the frame's settings. The main frame installs its own host
// (SetChartHost); until then (and in tests) a host with the preferences' defaults serves. The default
// host tells the main window (AfxGetMainWnd) of activations and closings with the frame's messages
// WM_CHILD_ACTIVATED and WM_CHILD_CLOSED, so a frame may take them either way.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

class CChartWnd;
class CDiskFile;
class CWaveFile;
class CWaveWnd;
class CWnd;

// Messages to the main frame.
#define WM_CHILD_CLOSED 0x401
#define WM_CHILD_ACTIVATED 0x402

// What the Go to dialog produced: a percentage of the length (0..100), a sample number (typed while
// the time scale shows samples, or taken from a marker), or a time in milliseconds.
struct CGoToTarget {
  enum Kind { percent, sample, milliseconds };
  Kind kind = sample;
  double value = 0;
};

class CChartHost {
 public:
  virtual ~CChartHost() = default;

  // ---- bookkeeping of the children
  // A chart was activated (pChart the chart) or deactivated with no other taking over (pChart NULL);
  // also after a reload of the active chart. Default: WM_CHILD_ACTIVATED (bActivate, pChart) is sent
  // to the main window.
  virtual void OnChildActivated(BOOL bActivate, CChartWnd* pChart);
  // A chart is being destroyed (chKind its kind letter), then once more with 'E' and NULL. Default:
  // WM_CHILD_CLOSED (kind, chart) is sent to the main window; the 'E' one is posted.
  virtual void OnChildClosed(char chKind, CChartWnd* pChart);
  // The frame's re-arrangement check (tiles the children in automatic strip mode).
  virtual void CheckArrangement() {}

  // ---- synchronisation (pChart NULL: the active chart)
  virtual void Synchronize(CChartWnd* pChart, int nFeature) {}
  // Saves and clears the frame's synchronisation flags; RestoreSync puts the saved ones back.
  virtual int SuspendSync() { return 0; }
  virtual void RestoreSync(int nSaved) {}
  virtual BOOL IsFullSync() { return FALSE; }
  // Charts are open and synchronisation copies the resolution: a new chart starts at resolution 1.
  virtual BOOL IsResolutionSynced() { return FALSE; }
  virtual BOOL IsRedrawStopped() { return FALSE; }

  // ---- button bar and overview strip
  // The button bar window (its Play button is IDC_BUTTONBAR_PLAY, the place of the LED
  // IDC_BUTTONBAR_LED); NULL when the frame has none.
  virtual CWnd* GetButtonBar() { return nullptr; }
  virtual void UpdateButtonBar(CChartWnd* pChart) {}
  virtual void LockButtonBar(BOOL bLock) {}
  // The overview strip of the active chart: visible range, position, selection (0, 0 without one);
  // (-1, -1, ...) empties it.
  virtual void SetOverview(int nFirst, int nLast, int nPosition, int nSelA, int nSelB) {}
  // The marks of a wave window on the overview strip: click markers A to H (-1 unset), the numbered
  // markers and the analysis frame (-1, -1 without one).
  virtual void SetOverviewMarkers(const int* pClickMarkers8, int nNumbered, const int* pNumbered,
                                  int nFrameFirst, int nFrameLast)
  {
  }
  // The play mark of the overview strip while a chart plays, repainted at once.
  virtual void SetPlayMark(int nPosition) {}
  // A wave window's playback (or its part in a Play mix) has ended.
  virtual void OnPlayEnded(CChartWnd* pChart) {}

  // ---- the frame's lists
  // The chart that shows the file of a path (compared without case), NULL when none does. Default:
  // the charts of the main frame's MDI client.
  virtual CChartWnd* FindChartByPath(LPCSTR lpszPath);
  // Opens a file in a new chart (the frame's rules for a file already open apply); NULL when it
  // could not be shown. Default: none.
  virtual CChartWnd* OpenChart(LPCSTR lpszPath, BOOL bDetection) { return nullptr; }
  // The frame's redraw bracket: a non-zero token stops the charts' redrawing (callers save the token
  // and restore it).
  virtual void SetRedraw(INT_PTR nToken) {}
  virtual INT_PTR GetRedrawToken() const { return 0; }
  virtual BOOL IsPasteBufferEmpty() { return TRUE; }
  // The wave paste buffer (an open file), made when there is none yet; NULL when it cannot be made.
  virtual CWaveFile* GetWavePasteBuffer() { return nullptr; }
  // Frames last copied into the wave paste buffer; SetWavePasteFilled marks it filled with nFrames.
  virtual int GetWavePasteFrames() { return 0; }
  virtual void SetWavePasteFilled(int nFrames) {}
  // The wave paste buffer holds nothing to paste (a copy into it failed part way).
  virtual void EmptyWavePaste() {}
  virtual BOOL HasDetectionWindows() { return FALSE; }
  // The detection windows take their synchronised menu while Full synchronisation runs with wave
  // windows open (as the wave windows theirs with detection windows open).
  virtual BOOL HasWaveWindows() { return FALSE; }
  // The detection paste buffer (an open detection file), made when there is none yet; NULL when it
  // cannot be made. Its filled flag and the number of flags last copied into it.
  virtual CDiskFile* GetDetPasteBuffer() { return nullptr; }
  virtual BOOL IsDetPasteFilled() { return FALSE; }
  virtual int GetDetPasteLength() { return 0; }
  virtual void SetDetPasteFilled(int nLength) {}
  // The detection paste buffer holds nothing to paste (a copy into it failed part way).
  virtual void EmptyDetPaste() {}
  // The frame's synchronisation flags (0x0004 multiplier, 0x8000 full).
  virtual int GetSyncFlags() { return 0; }
  // A key of a detection window handed to the wave window under synchronisation.
  virtual void ForwardKeyToWave(UINT nChar, UINT nRepCnt, UINT nFlags) {}
  // "Ignore bit settings in 'Find bits'": any visible bit is found.
  virtual BOOL IgnoreFindBitSettings() { return TRUE; }
  // The recent commands, oldest first.
  virtual int GetRecentCommandCount() { return 0; }
  virtual void GetRecentCommand(int nIndex, UINT& nID, CString& text) {}

  // ---- processing marks and the list of open files
  // The frame makes the window the one source (destination), clearing the mark elsewhere. Default:
  // only this window is marked.
  virtual void MarkSource(CWaveWnd* pWnd);
  virtual void MarkDestination(CWaveWnd* pWnd);
  // The window marked as source, NULL when none is. Default: the wave charts of the main frame's MDI
  // client are asked.
  virtual CWaveWnd* GetSourceWindow();
  // The names of the last processing result and its detection file (empty when none is set).
  virtual CString GetDefaultWaveName() { return CString(); }
  virtual CString GetDefaultDetName() { return CString(); }
  // A window goes on with its file under a new name (Save as, Rename).
  virtual void OnFileRenamed(LPCSTR lpszOldPath, LPCSTR lpszNewPath) {}
  // Windows whose files no longer exist close; the list of open files is rebuilt.
  virtual void RefreshOpenFiles() {}

  // ---- dialogs of the frame
  // Runs the Go to dialog for a chart with the time scale given; FALSE when it was cancelled.
  virtual BOOL AskGoTo(CChartWnd* pChart, int nTimeScale, CGoToTarget& target) { return FALSE; }
  // Whether AskGoTo has a dialog to run (Go to > New position is greyed without one).
  virtual BOOL CanAskGoTo() { return FALSE; }

  // ---- settings
  virtual int GetTimeScale() { return 1; }  // 0 sample numbers, 1 times
  // The undo length in samples (at least 1).
  virtual int GetUndoLength() { return 40000; }
  virtual BOOL UseCtrlToSelect() { return FALSE; }
  virtual BOOL ShowFullPath() { return FALSE; }
  virtual int GetDefaultResolution() { return 0; }  // below 1: fit to the window on the first paint
  virtual BOOL IsTurboPlotting() { return FALSE; }
  virtual float GetLocalPlayTime() { return 2.0f; }
  virtual int GetPlayBuffersPerSecond() { return 10; }
  virtual BOOL IsPlayAndShow() { return TRUE; }
  virtual int GetResponseDelay() { return 0; }
  virtual int GetPlayDevice() { return -1; }
};

CChartHost& GetChartHost();
// pHost NULL puts the default host back. Returns the host it replaces.
CChartHost* SetChartHost(CChartHost* pHost);
// Closes the chart other than pSelf that shows the file; FALSE (after a message) when it stays open.
BOOL CloseOtherChartShowing(LPCSTR lpszPath, CWnd* pSelf);
