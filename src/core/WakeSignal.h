// CWakeSignal and CWakeWait: how a stream thread sleeps until something it waits for changes.
// A producer notifies the signal of what it changed (frames written into a buffer, a block returned
// by the device, a stop); a waiter registers a CWakeWait on every signal that can end its wait,
// tests its condition, and only then sleeps, so a change between the test and the sleep is not
// lost. A wait also ends when its time is up: waits keep a timeout for states that nothing signals.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <vector>

class CWakeWait;

class CWakeSignal {
 public:
  CWakeSignal() = default;
  ~CWakeSignal();
  CWakeSignal(const CWakeSignal&) = delete;
  CWakeSignal& operator=(const CWakeSignal&) = delete;

  // Wakes every wait registered now. Cheap when nothing waits.
  void Notify();

 private:
  friend class CWakeWait;
  void Add(CWakeWait* pWait);
  void Remove(CWakeWait* pWait);

  std::mutex m_mutex;
  std::vector<CWakeWait*> m_waits;
  std::atomic<int> m_nWaits{0};
};

class CWakeWait {
 public:
  // Registers on each signal (null entries are skipped). The signals must outlive the wait.
  explicit CWakeWait(std::initializer_list<CWakeSignal*> signals);
  ~CWakeWait();
  CWakeWait(const CWakeWait&) = delete;
  CWakeWait& operator=(const CWakeWait&) = delete;

  // Sleeps until a signal is notified after the registration or the previous Wait, or the time is
  // up; TRUE when notified.
  BOOL Wait(DWORD dwMilliseconds);

 private:
  friend class CWakeSignal;
  void Wake();

  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bWoken = false;
  CWakeSignal* m_signals[4] = {};
  int m_nSignals = 0;
};
