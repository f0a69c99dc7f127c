/*
 * Keeps one list of listeners for the whole program and passes each wave window event on to them.
 * The Notify functions differ only in the method they call and share ForEach, which goes through a
 * snapshot in registration order. The list holds bare pointers and owns nothing, so a listener
 * must unregister before it is destroyed.
 */
#include "windows/WaveToolHooks.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<CWaveToolListener*>& Listeners()
{
  static std::vector<CWaveToolListener*> list;
  return list;
}

// A listener may open or close windows while it is told, so each call works on a copy.
template <typename F>
void ForEach(F f)
{
  const std::vector<CWaveToolListener*> copy = Listeners();
  // The search in the live list skips a listener that an earlier one unregistered during this
  // call; one added meanwhile first hears the next event.
  for (CWaveToolListener* p : copy)
    if (std::find(Listeners().begin(), Listeners().end(), p) != Listeners().end()) f(p);
}
}  // namespace

void RegisterWaveToolListener(CWaveToolListener* pListener)
{
  auto& list = Listeners();
  if (pListener && std::find(list.begin(), list.end(), pListener) == list.end()) list.push_back(pListener);
}

void UnregisterWaveToolListener(CWaveToolListener* pListener)
{
  auto& list = Listeners();
  list.erase(std::remove(list.begin(), list.end(), pListener), list.end());
}

void NotifyWaveCursorMoved(CWaveWnd* pWnd, int nPosition)
{
  ForEach([&](CWaveToolListener* p) { p->OnCursorMoved(pWnd, nPosition); });
}

void NotifyWaveActivated(CWaveWnd* pWnd)
{
  ForEach([&](CWaveToolListener* p) { p->OnWaveActivated(pWnd); });
}

void NotifyWaveChannelViewChanged(CWaveWnd* pWnd, int nView)
{
  ForEach([&](CWaveToolListener* p) { p->OnChannelViewChanged(pWnd, nView); });
}

void NotifyWaveViewChanged(CWaveWnd* pWnd)
{
  ForEach([&](CWaveToolListener* p) { p->OnWaveViewChanged(pWnd); });
}
