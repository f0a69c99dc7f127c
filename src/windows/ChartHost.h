// What a chart needs of the main frame: view synchronisation, the overview strip, the frame's
// settings and its bookkeeping of child windows. The main frame installs its own host; until then
// (and in tests) a host with the preferences' defaults serves.
#pragma once

#include "platform/base/WinTypes.h"

class CChartWnd;

class CChartHost {
 public:
  virtual ~CChartHost() = default;

  // Bookkeeping and synchronisation (pChart NULL: the active chart).
  virtual void Synchronize(CChartWnd* pChart, int nFeature) {}
  virtual void OnChildActivated(BOOL bActivate, CChartWnd* pChart) {}
  virtual void OnChildClosed(char chKind, CChartWnd* pChart) {}
  virtual BOOL IsRedrawStopped() { return FALSE; }
  // The overview strip of the active chart: visible range, position, selection (0, 0 without one).
  virtual void SetOverview(int nFirst, int nLast, int nPosition, int nSelA, int nSelB) {}

  // Settings.
  virtual int GetTimeScale() { return 1; }  // 0 sample numbers, 1 times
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

// The chart colours: background, foreground, grid, axis, selection, cursor, marker, click marker.
enum ChartColor {
  chartBackground,
  chartForeground,
  chartGrid,
  chartAxis,
  chartSelection,
  chartCursor,
  chartMarker,
  chartClickMarker,
  chartColorCount
};
extern COLORREF g_ChartColors[chartColorCount];
