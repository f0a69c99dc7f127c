// CSoundProcessor: the worker-thread base of every sound processor.
//
// Life cycle (all calls but Process and the transfers come from the owner's thread):
//   1. the starter function (StartSoundProcessor, one per class) makes the thread with AfxBeginThread;
//      it idles in its message loop;
//   2. optionally SetBufferSizes; AttachTo of the feed (its format becomes the source format; 8-bit
//      input is widened to 16 bits unless AcceptsEightBit), then AttachTo of the sink (it receives
//      the result format); SetParameters; ResetCounters;
//   3. PostThreadMessage(m_nThreadID, WM_APP + 1): OnStart runs Process on the processor thread,
//      hands the rest of the output to the sink and sets the finished flag;
//   4. while it runs the owner waits for IsFinished (WaitFinished), reads the feed's position, may call
//   SetParameters
//      (applied between blocks, under the engine lock) and SetBypass;
//   5. Terminate (stop, wait until the start handler is done, WM_QUIT): the object deletes itself.
//      The owner frees feed and sink only after IsFinished or Terminate, and must forget the pointer
//      before calling Terminate.
// Rewind clears flags, totals and buffers so that a second start message runs a second pass.
//
// An on-line preview may tap the source (EnableSourceTap, before the start): the processor then keeps
// its input frames, and while SetSourceHeard is TRUE each transfer to the sink carries the input
// frames in place of the output frames of the same numbers. The processor itself runs on unchanged,
// so the switch is heard as soon as the sink plays the next transfer, either way.
//
// Process runs on the processor thread and returns at the end of the input or when the stop flag
// is set; subclasses read with Read and write with Write and test IsBypassed for bypass. A framework
// exception that leaves Process or a sink ends the run with the error flag.
//
// Locks, in this order: the engine lock (Process holds it around each unit of work; lent to an engine
// through the port; other threads take it to hand over new parameters), the buffer lock (held by Read
// and Write for their whole run, including the feed's and sink's transfers), a feed's or sink's own
// lock, the locks of the processor's own frame buffers.
#pragma once

#include "core/CountedLock.h"
#include "core/ProcessParams.h"
#include "core/SoundEngineBase.h"
#include "core/SourceTap.h"
#include "core/TransferRequest.h"
#include "core/WaveBuffer.h"
#include "core/WaveHeader.h"
#include "core/WakeSignal.h"
#include "platform/afx/SyncObjects.h"
#include "platform/afx/WinThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

class CCountedLockScope;
class CFeed;
class CSink;
class CWnd;

#define WM_PROCESSOR_START (WM_APP + 1)

typedef int (*FEEDTRANSFERPROC)(CFeed* pFeed, CTransferRequest* pRequest);
typedef int (*SINKTRANSFERPROC)(CSink* pSink, CTransferRequest* pRequest);

class CSoundProcessor : public CWinThread {
  DECLARE_SERIAL(CSoundProcessor)
 public:
  CSoundProcessor();
  ~CSoundProcessor() override;

  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override;

  // The virtual interface, in the order of its slots.
  virtual int ResetCounters();
  virtual int Process();
  virtual void Stop();
  virtual BOOL Terminate();
  virtual int Write(const void* pFrames, int nFrames);
  virtual int Read(void* pFrames, int nFrames);
  virtual BOOL SetParameters(CProcessParams* pParams);
  virtual void GetParameters(CProcessParams* pParams) {}
  virtual int GetParametersSize() { return 1; }
  virtual CProcessParams* CreateParameters() { return new CProcessParams; }
  virtual int SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages);
  virtual int InitOutputFormat();
  virtual WAVEFORMATEX* GetInputBufferFormat(WAVEFORMATEX* pOut);
  virtual WAVEFORMATEX* GetOutputBufferFormat(WAVEFORMATEX* pOut);
  virtual WAVEFORMATEX* GetSourceFormat(WAVEFORMATEX* pOut);
  virtual WAVEFORMATEX* GetResultFormat(WAVEFORMATEX* pOut);
  virtual void SetBypass(BOOL bBypass) { m_bBypass = bBypass; }
  virtual BOOL CanBypassInPlace() { return TRUE; }
  virtual CStreamPort* GetPort(CStreamPort* pPort);
  virtual int PortRead(void* pFrames, int nFrames);
  virtual int PortWrite(const void* pFrames, int nFrames);
  virtual int SeekInput(int nFrame, int nOrigin);
  virtual int SeekOutput(int nFrame, int nOrigin);
  virtual int GetInputPos();
  virtual int GetOutputPos();
  virtual void GetInputHeader(CWaveHeader* pHeader);
  // 0 when the processor refused the feed's format (the host must not start it).
  virtual int AttachFeed(CFeed* pFeed);
  virtual int AttachSink(CSink* pSink);
  virtual int SetFeed(CFeed* pFeed);
  virtual CString* GetName(CString* pName);
  virtual BOOL HasParametersPage() { return FALSE; }
  virtual CWnd* CreateParametersPage(CWnd* pParent, int nVariant) { return nullptr; }
  virtual BOOL AcceptsEightBit() { return FALSE; }
  // TRUE when each pass starts from a state made from the signal's first frames, as if the sound
  // had gone on before them; a two-pass run then continues no ends for it. Owner's thread.
  virtual BOOL StartsFromSignal() { return FALSE; }
  virtual BOOL ChangesLength() { return FALSE; }
  virtual BOOL IsOutputComplete() { return TRUE; }
  virtual BOOL CanApplyParameters(CProcessParams* pParams) { return TRUE; }
  virtual int GetLatency() { return 0; }
  virtual int MapInputToOutput(int nFrames) { return nFrames; }

  // The port call-backs of processors whose engines are stopped from outside: each throws the
  // integer 1 once the stop flag is set; the read sets the flag when no frame came.
  int PortReadChecked(void* pFrames, int nFrames);
  int PortWriteChecked(const void* pFrames, int nFrames);

  // Read, pfnFrames and Write without their copies: pfnFrames runs over contiguous runs of up to
  // nFrames frames where the input buffer holds them and writes its results straight into the
  // output buffer, feed and sink served as Read and Write serve them. The frames done (fewer
  // only at the end of the input, without a sink's room or on a stop), or -1 when the buffers'
  // frame sizes differ or a frame lies split at a ring's end.
  int Transform(int nFrames, PORT_FRAMES_PROC pfnFrames, void* pContext);
  // Transform with the stop of the checked port call-backs.
  int TransformChecked(int nFrames, PORT_FRAMES_PROC pfnFrames, void* pContext);
  // Lends the buffers to the port's engine: its transform runs TransformChecked.
  void LendBuffers(CStreamPort* pPort);

  // Gives both frame buffers new storage of these sizes (contents dropped).
  void SetBufferSizes(int nInputBytes, int nOutputBytes);
  // Owner's thread, after both attachments and before the start: keeps the last nFrames input
  // frames for SetSourceHeard. FALSE (no tap) when input and output frames differ in size or rate.
  BOOL EnableSourceTap(int nFrames);
  BOOL IsSourceTapped() const { return m_tap.IsOn(); }
  // Any thread, with a tap: the sink gets the source (TRUE) or the output from its next transfer.
  void SetSourceHeard(BOOL bSource) { m_bSourceHeard = bSource; }
  // Clears the flags, totals and buffers for a second pass.
  void Rewind();
  // Shows string nId in an error box while messages are on.
  void ReportError(UINT nId);

  BOOL IsStopped() const { return m_bStop; }
  // Notified by Stop and at the end of the start handler; the waits of the processor thread wake on it.
  CWakeSignal& GetWakeSignal() { return m_wake; }
  // The feed is paused (its hold flag): Process loops wait outside the engine lock meanwhile, so that
  // the owner can hand over parameters during a pause.
  BOOL IsInputOnHold() const;
  BOOL IsFinished() const { return m_bFinished; }
  // Waits until the start handler is done (IsFinished) or the time is up; TRUE when finished.
  // Wakes as the handler ends, not on a poll.
  BOOL WaitFinished(DWORD dwMilliseconds);
  BOOL IsBusy() const { return m_bBusy; }
  BOOL IsBypassed() const { return m_bBypass; }
  BOOL HasError() const { return m_bError; }
  BOOL IsEndOfInput() const { return m_bEndOfInput; }
  LONG GetFramesRead() const { return m_nFramesRead; }
  LONG GetFramesWritten() const { return m_nFramesWritten; }
  CFeed* GetFeed() const { return m_pFeed; }
  CSink* GetSink() const { return m_pSink; }
  CCountedLock& GetEngineLock() { return m_engineLock; }
  CCountedLock& GetBufferLock() { return m_bufferLock; }

  afx_msg void OnStart(WPARAM wParam, LPARAM lParam);

  CCriticalSection m_bufferSection;
  CCountedLock m_bufferLock;
  CCriticalSection m_engineSection;
  CCountedLock m_engineLock;
  double m_dProgress = 0;
  std::atomic<BOOL> m_bStop{FALSE};
  std::atomic<BOOL> m_bEndOfInput{FALSE};
  std::atomic<BOOL> m_bFinished{FALSE};
  std::atomic<BOOL> m_bBypass{FALSE};
  std::atomic<BOOL> m_bBusy{FALSE};
  std::atomic<BOOL> m_bError{FALSE};
  CWaveHeader m_sourceFormat;
  CWaveHeader m_resultFormat;
  CWaveBuffer m_input;
  CWaveBuffer m_output;
  LONG m_nHistory = 0;  // frames Read keeps behind its reads (for engines that seek back)
  std::atomic<LONG> m_nFramesRead{0};
  std::atomic<LONG> m_nFramesWritten{0};
  CSink* m_pSink = nullptr;
  SINKTRANSFERPROC m_pfnSinkTransfer = nullptr;
  CFeed* m_pFeed = nullptr;
  FEEDTRANSFERPROC m_pfnFeedTransfer = nullptr;
  BYTE m_bShowMessages = 1;

 protected:
  // The flush and finish of the start handler, after Process.
  void RunStart();
  // Calls the sink with the output positioned at 0; FALSE when it asked to stop.
  BOOL TransferToSink();
  // The waits of the processor thread, without the buffer lock: for room in a sink that took
  // nothing (wait is registered on the sink's signal and the stop), for a feed that had nothing,
  // and while the feed is on hold.
  void WaitForSink(CWakeWait& wait);
  void WaitForInput();
  void WaitWhileInputOnHold();
  // The steps of Read and Write, under the buffer lock: an input's discard after nRead frames
  // (m_nHistory kept), one transfer from its feed (FALSE when it asked to stop; bEnded set at the
  // feed's end), and one to the sink for room in the output (FALSE when the run is to stop).
  void DiscardRead(CWaveBuffer& input, int nRead);
  BOOL FetchInput(CCountedLockScope& scope, CWaveBuffer& input, CFeed* pFeed, FEEDTRANSFERPROC pfnTransfer,
                  BOOL& bEnded);
  BOOL FetchInput(CCountedLockScope& scope);
  BOOL DrainOutput(CCountedLockScope& scope, std::optional<CWakeWait>& wait);

  // The longest sleep of a wait that a signal ends: a safety net, not a poll.
  static const DWORD kSignalledWaitMs = 100;
  CWakeSignal m_wake;

  // Set from the start message until its handler is done; Terminate waits for it.
  std::atomic<BOOL> m_bActive{FALSE};
  std::atomic<BOOL> m_bTerminating{FALSE};
  std::atomic<BOOL> m_bSinkAborted{FALSE};  // the sink asked to stop: it is not asked again
  CSourceTap m_tap;                         // under the buffer lock
  std::atomic<BOOL> m_bSourceHeard{FALSE};
  // Signalled when the start handler ends, for WaitFinished and Terminate.
  std::mutex m_doneMutex;
  std::condition_variable m_doneSignal;

  DECLARE_MESSAGE_MAP()
};

// Starts the base class: a pure pass-through.
CSoundProcessor* StartSoundProcessor();

// A processor class's starter function: starts its thread and returns the idle thread object.
typedef CSoundProcessor* (*PROCESSORFACTORY)();
