#include "core/WakeSignal.h"

#include "platform/base/Sync.h"

#include <algorithm>
#include <chrono>

CWakeSignal::~CWakeSignal() = default;

void CWakeSignal::Notify()
{
  // A waiter registers before it tests its condition; the producer changed the state before this
  // load, in an atomic or under a lock it still holds. So either the waiter sees the change or
  // this sees the waiter.
  if (m_nWaits.load() == 0) return;
  std::lock_guard<std::mutex> guard(m_mutex);
  for (CWakeWait* pWait : m_waits) pWait->Wake();
}

void CWakeSignal::Add(CWakeWait* pWait)
{
  std::lock_guard<std::mutex> guard(m_mutex);
  m_waits.push_back(pWait);
  m_nWaits.fetch_add(1);
}

void CWakeSignal::Remove(CWakeWait* pWait)
{
  std::lock_guard<std::mutex> guard(m_mutex);
  m_waits.erase(std::find(m_waits.begin(), m_waits.end(), pWait));
  m_nWaits.fetch_sub(1);
}

CWakeWait::CWakeWait(std::initializer_list<CWakeSignal*> signals)
{
  for (CWakeSignal* pSignal : signals) {
    if (!pSignal || m_nSignals == int(std::size(m_signals))) continue;
    m_signals[m_nSignals++] = pSignal;
    pSignal->Add(this);
  }
}

CWakeWait::~CWakeWait()
{
  for (int i = 0; i < m_nSignals; ++i) m_signals[i]->Remove(this);
}

void CWakeWait::Wake()
{
  std::lock_guard<std::mutex> guard(m_mutex);
  m_bWoken = true;
  m_cv.notify_one();
}

BOOL CWakeWait::Wait(DWORD dwMilliseconds)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  bool bWoken;
  if (dwMilliseconds == INFINITE) {
    m_cv.wait(lock, [this] { return m_bWoken; });
    bWoken = true;
  } else {
    bWoken = m_cv.wait_for(lock, std::chrono::milliseconds(dwMilliseconds), [this] { return m_bWoken; });
  }
  m_bWoken = false;
  return bWoken;
}
