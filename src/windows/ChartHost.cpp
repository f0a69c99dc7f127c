#include "windows/ChartHost.h"

#include "platform/gdi/Gdi.h"

namespace {
CChartHost g_defaultHost;
CChartHost* g_pHost = &g_defaultHost;
}  // namespace

COLORREF g_ChartColors[chartColorCount] = {RGB(0, 0, 0),       RGB(255, 255, 255), RGB(128, 128, 128),
                                           RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 0),
                                           RGB(0, 255, 0),     RGB(255, 0, 0)};

CChartHost& GetChartHost()
{
  return *g_pHost;
}

CChartHost* SetChartHost(CChartHost* pHost)
{
  CChartHost* pOld = g_pHost == &g_defaultHost ? nullptr : g_pHost;
  g_pHost = pHost ? pHost : &g_defaultHost;
  return pOld;
}
