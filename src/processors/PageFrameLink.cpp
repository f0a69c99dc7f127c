/*
 * Holds the one pointer through which pages reach the frame; it is borrowed, never deleted here,
 * and starts null.
 */
#include "processors/PageFrameLink.h"

namespace {

CPageFrameLink* g_pLink = nullptr;

}  // namespace

void SetPageFrameLink(CPageFrameLink* pLink)
{
  g_pLink = pLink;
}

CPageFrameLink* GetPageFrameLink()
{
  return g_pLink;
}

CWnd* GetPageSourceWindow()
{
  if (!g_pLink) return nullptr;
  CWnd* pWnd = g_pLink->GetSourceWnd();
  return pWnd ? pWnd : g_pLink->FindFirstWaveWnd();
}
