// One open wave output or input device: the queue of blocks between the caller and the backend's
// stream, and the thread that hands finished blocks back to the caller.
#pragma once

#include "platform/backends/AudioBackend.h"
#include "platform/mm/WaveApi.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class CWaveDevice final : public CAudioStreamClient {
 public:
  CWaveDevice(bool bInput, const WAVEFORMATEX& fmt, DWORD fdwCallback, DWORD_PTR dwCallback,
              DWORD_PTR dwInstance);
  ~CWaveDevice();

  // Opens the backend's device nDevice (-1 the default) and says hDevice to the callback.
  MMRESULT Open(std::shared_ptr<CAudioBackend> pBackend, int nDevice, HANDLE hDevice);
  MMRESULT Close();

  MMRESULT Prepare(LPWAVEHDR pwh, UINT cbwh);
  MMRESULT Unprepare(LPWAVEHDR pwh, UINT cbwh);
  // Write (output) or AddBuffer (input).
  MMRESULT Queue(LPWAVEHDR pwh, UINT cbwh);
  // Output: Pause and Restart. Input: Stop and Start.
  MMRESULT Run(bool bRun);
  MMRESULT Reset();
  MMRESULT GetPosition(LPMMTIME pmmt, UINT cbmmt);

  bool IsInput() const { return m_bInput; }

  // CAudioStreamClient, on the stream's thread.
  DWORD OnAudioPlay(BYTE* pData, DWORD nBytes) override;
  void OnAudioRecord(const BYTE* pData, DWORD nBytes) override;
  DWORD GetRecordRoom() override;
  DWORD GetPlayBytesToBlockEnd() override;

 private:
  // The open and close messages go before and after all blocks.
  enum { msgOpen = 1, msgClose = 2 };

  void StartStream();
  void StopStream();
  // Under m_mutex: the head block leaves the queue for the dispatcher.
  void FinishHeadLocked();
  void PostLocked(LPWAVEHDR pwh);
  // Under m_mutex: returns when everything posted so far has been delivered.
  void DrainLocked(std::unique_lock<std::mutex>& lock);
  void DeliverNextLocked(std::unique_lock<std::mutex>& lock);
  void Deliver(UINT uMsg, LPWAVEHDR pwh);
  void DispatchLoop();

  const bool m_bInput;
  const WAVEFORMATEX m_fmt;
  const DWORD m_fdwCallback;
  const DWORD_PTR m_dwCallback;
  const DWORD_PTR m_dwInstance;
  HANDLE m_hDevice = nullptr;
  std::shared_ptr<CAudioBackend> m_pBackend;
  std::unique_ptr<CAudioStream> m_pStream;

  // Serialises the calls that start and stop the stream; never held while m_mutex is wanted by a
  // thread that holds a backend lock.
  std::mutex m_control;
  bool m_bStreamRunning = false;
  bool m_bRun = false;  // output: not paused; input: started

  std::mutex m_mutex;
  // Blocks with the device, linked through lpNext; m_nHeadBytes of the head are played or recorded.
  LPWAVEHDR m_pHead = nullptr;
  LPWAVEHDR m_pTail = nullptr;
  DWORD m_nHeadBytes = 0;
  // Finished blocks waiting for the dispatcher, linked through lpNext.
  LPWAVEHDR m_pDoneHead = nullptr;
  LPWAVEHDR m_pDoneTail = nullptr;
  int m_nPendingFlags = 0;  // msgOpen, msgClose
  uint64_t m_nPosted = 0;
  uint64_t m_nDelivered = 0;
  uint64_t m_nPosition = 0;  // bytes played or recorded since opening or the last reset
  uint64_t m_nReported = 0;  // the last position reported, which never goes back until a reset
  bool m_bQuit = false;
  std::condition_variable m_cvWork;
  std::condition_variable m_cvDelivered;
  std::thread m_dispatcher;
  std::thread::id m_dispatcherId;
};
