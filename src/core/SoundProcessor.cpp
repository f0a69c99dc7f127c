// CSoundProcessor: the worker-thread base of every sound processor.
#include "core/SoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/Buffer.h"
#include "core/Feed.h"
#include "core/LockScope.h"
#include "core/Sink.h"
#include "core/SoundEngineBase.h"
#include "core/StreamMessages.h"
#include "core/StreamPump.h"
#include "platform/afx/Exception.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <chrono>
#include <optional>

IMPLEMENT_SERIAL(CSoundProcessor, CWinThread, 1)

// clang-format off
BEGIN_MESSAGE_MAP(CSoundProcessor, CWinThread)
  ON_THREAD_MESSAGE(WM_PROCESSOR_START, OnStart)
END_MESSAGE_MAP()
// clang-format on

namespace {

int CallFeedTransfer(CFeed* pFeed, CTransferRequest* pRequest)
{
  return pFeed->Transfer(pRequest);
}

int CallSinkTransfer(CSink* pSink, CTransferRequest* pRequest)
{
  return pSink->Transfer(pRequest);
}

int PortReadProc(void* pFrames, int nFrames, void* pUser)
{
  return static_cast<CSoundProcessor*>(pUser)->PortRead(pFrames, nFrames);
}
int PortWriteProc(const void* pFrames, int nFrames, void* pUser)
{
  return static_cast<CSoundProcessor*>(pUser)->PortWrite(pFrames, nFrames);
}
int PortSeekInputProc(int nFrame, int nOrigin, void* pUser)
{
  return static_cast<CSoundProcessor*>(pUser)->SeekInput(nFrame, nOrigin);
}
int PortSeekOutputProc(int nFrame, int nOrigin, void* pUser)
{
  return static_cast<CSoundProcessor*>(pUser)->SeekOutput(nFrame, nOrigin);
}
int PortInputPosProc(void* pUser)
{
  return static_cast<CSoundProcessor*>(pUser)->GetInputPos();
}
int PortOutputPosProc(void* pUser)
{
  return static_cast<CSoundProcessor*>(pUser)->GetOutputPos();
}
void PortInputHeaderProc(CWaveHeader& header, void* pUser)
{
  static_cast<CSoundProcessor*>(pUser)->GetInputHeader(&header);
}
int PortTransformProc(int nFrames, PORT_FRAMES_PROC pfnFrames, void* pContext, void* pUser)
{
  return static_cast<CSoundProcessor*>(pUser)->TransformChecked(nFrames, pfnFrames, pContext);
}

}  // namespace

CSoundProcessor::CSoundProcessor()
    : m_bufferLock(&m_bufferSection),
      m_engineLock(&m_engineSection),
      m_input(65536, RUNTIME_CLASS(CCyclicBuffer)),
      m_output(65536, RUNTIME_CLASS(CCyclicBuffer))
{
  m_bAutoDelete = TRUE;
}

CSoundProcessor::~CSoundProcessor() = default;

int CSoundProcessor::ExitInstance()
{
  return CWinThread::ExitInstance();
}

int CSoundProcessor::ResetCounters()
{
  CCountedLockScope scope(m_bufferLock);
  m_dProgress = 0;
  return 0;
}

void CSoundProcessor::SetBufferSizes(int nInputBytes, int nOutputBytes)
{
  CCountedLockScope scope(m_bufferLock);
  m_input.Allocate(nInputBytes);
  m_output.Allocate(nOutputBytes);
}

BOOL CSoundProcessor::EnableSourceTap(int nFrames)
{
  CCountedLockScope scope(m_bufferLock);
  const int nAlign = m_input.GetBlockAlign();
  if (nAlign <= 0 || nAlign != m_output.GetBlockAlign() ||
      m_input.m_format.m_nSamplesPerSec != m_output.m_format.m_nSamplesPerSec)
    return FALSE;
  m_tap.Allocate(nFrames, nAlign);
  return m_tap.IsOn();
}

void CSoundProcessor::Rewind()
{
  CCountedLockScope scope(m_bufferLock);
  m_tap.Restart();
  m_bFinished = FALSE;
  m_bStop = FALSE;
  m_bEndOfInput = FALSE;
  m_bBusy = FALSE;
  m_input.Reset();
  m_output.Reset();
  m_nFramesRead = 0;
  m_nFramesWritten = 0;
}

void CSoundProcessor::ReportError(UINT nId)
{
  if (m_bShowMessages != 1) return;
  CString text;
  text.LoadString(nId);
  StreamErrorBox(text);
}

// The start handler (WM_APP + 1), on the processor thread.
void CSoundProcessor::OnStart(WPARAM, LPARAM)
{
  RunStart();
}

void CSoundProcessor::RunStart()
{
  // Terminate sets m_bTerminating before it looks at m_bActive; this sets m_bActive before it looks
  // at m_bTerminating, so a start message that comes after Terminate runs nothing.
  m_bActive = TRUE;
  {
    CCountedLockScope scope(m_bufferLock);
    m_bBusy = TRUE;
    m_bFinished = FALSE;
    m_bStop = FALSE;
    m_bEndOfInput = FALSE;
    m_bSinkAborted = FALSE;
    if (m_bTerminating) m_bStop = TRUE;
  }
  try {
    if (!m_bStop) Process();
    m_bBusy = FALSE;
    // Hand the rest of the output to the sink, also after a stop (the frames written so far
    // belong to the result); only Terminate cuts it short.
    std::optional<CWakeWait> wait;
    while (m_pSink && !m_bTerminating && !m_bSinkAborted) {
      CCountedLockScope scope(m_bufferLock);
      int nBefore = m_output.GetFrameCount();
      if (nBefore <= 0) break;
      // Registered before the sink is asked, so that room made after its answer wakes the wait.
      if (!wait) wait.emplace(std::initializer_list<CWakeSignal*>{m_pSink->GetSignal(), &m_wake});
      if (!TransferToSink()) {
        m_bStop = TRUE;
        break;
      }
      if (m_output.GetFrameCount() >= nBefore) {
        scope.Unlock();
        WaitForSink(*wait);  // the sink took nothing this time
      }
    }
  } catch (CException* e) {
    e->Delete();
    m_bError = TRUE;
    m_bBusy = FALSE;
    m_bStop = TRUE;
    m_bEndOfInput = TRUE;
  }
  {
    CCountedLockScope scope(m_bufferLock);
    m_bFinished = TRUE;
  }
  m_bActive = FALSE;
  m_wake.Notify();
  // Taken after the flags change, so that a waiter that saw them unchanged is already waiting.
  std::lock_guard<std::mutex> done(m_doneMutex);
  m_doneSignal.notify_all();
}

void CSoundProcessor::WaitForSink(CWakeWait& wait)
{
  // A sink without a signal (or one that will never take more) is looked at again every millisecond.
  wait.Wait(m_pSink && m_pSink->GetSignal() ? kSignalledWaitMs : 1);
}

void CSoundProcessor::WaitForInput()
{
  // Nothing tells when such a feed has frames: it is asked again after a millisecond.
  CWakeWait wait({&m_wake});
  if (!m_bStop) wait.Wait(1);
}

BOOL CSoundProcessor::TransferToSink()
{
  CTransferRequest request = {this, &m_input, &m_output, FALSE, FALSE, m_dProgress, 0};
  if (m_tap.IsOn() && m_bSourceHeard) m_tap.Replace(m_output);
  const int nHeld = m_output.GetFrameCount();
  m_output.Seek(0);
  m_pfnSinkTransfer(m_pSink, &request);
  if (m_tap.IsOn()) m_tap.Passed(nHeld - m_output.GetFrameCount());
  m_output.Seek(m_output.GetFrameCount());
  m_dProgress = request.m_dProgress;
  if (request.m_bAbort) m_bSinkAborted = TRUE;
  return !request.m_bAbort;
}

int CSoundProcessor::Process()
{
  BYTE block[4096];
  while (!m_bStop) {
    if (IsInputOnHold()) {
      WaitWhileInputOnHold();
      continue;
    }
    int nWanted = 4096 / std::max<int>(WORD(m_input.GetBlockAlign()), 1);
    int nRead;
    {
      CCountedLockScope scope(m_engineLock);
      nRead = Read(block, nWanted);
      if (!m_bStop && nRead > 0) Write(block, nRead);
    }
    if (nRead < nWanted) {
      // The input is exhausted: a feed that ended has nothing more; a memory feed may have more later.
      if (m_bEndOfInput) break;
      WaitForInput();
    }
  }
  return 0;
}

BOOL CSoundProcessor::IsInputOnHold() const
{
  return m_pFeed && m_pFeed->IsOnHold();
}

void CSoundProcessor::WaitWhileInputOnHold()
{
  CWakeWait wait({m_pFeed ? &m_pFeed->m_holdSignal : nullptr, &m_wake});
  if (IsInputOnHold() && !m_bStop) wait.Wait(kSignalledWaitMs);
}

void CSoundProcessor::Stop()
{
  m_bStop = TRUE;
  m_wake.Notify();
}

BOOL CSoundProcessor::WaitFinished(DWORD dwMilliseconds)
{
  std::unique_lock<std::mutex> done(m_doneMutex);
  auto finished = [this] { return m_bFinished && !m_bActive; };
  if (dwMilliseconds == INFINITE) {
    m_doneSignal.wait(done, finished);
    return TRUE;
  }
  return m_doneSignal.wait_for(done, std::chrono::milliseconds(dwMilliseconds), finished);
}

BOOL CSoundProcessor::Terminate()
{
  m_bTerminating = TRUE;
  Stop();
  // Wait for the whole start handler (its flush still uses the sink), not only Process.
  while (m_bBusy || m_bActive) {
    StreamPumpMessages();
    // Messages are pumped at least every millisecond; the end of the handler wakes at once.
    std::unique_lock<std::mutex> done(m_doneMutex);
    m_doneSignal.wait_for(done, std::chrono::milliseconds(1), [this] { return !m_bBusy && !m_bActive; });
  }
  return PostThreadMessage(m_nThreadID, WM_QUIT, 0, 0);
}

int CSoundProcessor::Read(void* pFrames, int nFrames)
{
  CCountedLockScope scope(m_bufferLock);
  BYTE* pDst = static_cast<BYTE*>(pFrames);
  int nAlign = m_input.GetBlockAlign();
  int nDone = 0;
  int nWanted = nFrames;
  while (nWanted > 0 && !m_bStop) {
    int nRead = m_input.Read(pDst, nWanted);
    if (nRead > 0) {
      DiscardRead(m_input, nRead);
      pDst += nRead * nAlign;
      nWanted -= nRead;
      nDone += nRead;
    }
    if (nWanted == 0 || m_bEndOfInput || !m_pFeed) break;
    if (!FetchInput(scope)) break;
  }
  m_nFramesRead += nDone;
  return nDone;
}

void CSoundProcessor::DiscardRead(CWaveBuffer& input, int nRead)
{
  int nHeld = input.GetFrameCount();
  if (nHeld - nRead >= m_nHistory)
    input.Discard(nRead);
  else if (nHeld >= m_nHistory)
    input.Discard(nHeld - m_nHistory);
}

BOOL CSoundProcessor::FetchInput(CCountedLockScope& scope, CWaveBuffer& input, CFeed* pFeed,
                                 FEEDTRANSFERPROC pfnTransfer, BOOL& bEnded)
{
  int nPosition = input.GetPosition();
  int nHeldBefore = input.GetFrameCount();
  input.Seek(nHeldBefore);
  CTransferRequest request = {this, &input, &m_output, FALSE, FALSE, m_dProgress, 0};
  pfnTransfer(pFeed, &request);
  if (&input == &m_input && m_tap.IsOn()) m_tap.Keep(input, nHeldBefore);
  input.Seek(nPosition);
  m_dProgress = request.m_dProgress;
  if (request.m_bAbort) {
    m_bStop = TRUE;
    return FALSE;
  }
  if (request.m_bEnd) {
    bEnded = TRUE;
  } else if (input.GetFrameCount() <= nHeldBefore && !m_bStop) {
    // The feed had nothing yet (a looping range that is empty, a full input buffer): do not spin.
    // A memory feed waits for its frames itself.
    scope.Unlock();
    WaitForInput();
    scope.Lock();
  }
  return TRUE;
}

BOOL CSoundProcessor::FetchInput(CCountedLockScope& scope)
{
  BOOL bEnded = FALSE;
  const BOOL bGoOn = FetchInput(scope, m_input, m_pFeed, m_pfnFeedTransfer, bEnded);
  if (bEnded) m_bEndOfInput = TRUE;
  return bGoOn;
}

int CSoundProcessor::Write(const void* pFrames, int nFrames)
{
  CCountedLockScope scope(m_bufferLock);
  const BYTE* pSrc = static_cast<const BYTE*>(pFrames);
  int nAlign = m_output.GetBlockAlign();
  int nDone = 0;
  int nLeft = nFrames;
  std::optional<CWakeWait> wait;
  while (nLeft > 0) {
    m_output.Seek(m_output.GetFrameCount());
    int nTaken = m_output.Write(pSrc, nLeft);
    pSrc += nTaken * nAlign;
    nLeft -= nTaken;
    nDone += nTaken;
    if (nLeft == 0 || !m_pSink) break;
    if (!DrainOutput(scope, wait)) break;
  }
  m_nFramesWritten += nDone;
  return nDone;
}

BOOL CSoundProcessor::DrainOutput(CCountedLockScope& scope, std::optional<CWakeWait>& wait)
{
  // Registered before the sink is asked, so that room made after its answer wakes the wait.
  if (!wait) wait.emplace(std::initializer_list<CWakeSignal*>{m_pSink->GetSignal(), &m_wake});
  int nBefore = m_output.GetFrameCount();
  if (!TransferToSink()) {
    m_bStop = TRUE;
    return FALSE;
  }
  if (m_bStop) return FALSE;
  if (m_output.GetFrameCount() >= nBefore) {
    // The sink took nothing (a memory sink whose reader is behind): let it catch up.
    scope.Unlock();
    WaitForSink(*wait);
    scope.Lock();
  }
  return TRUE;
}

int CSoundProcessor::Transform(int nFrames, PORT_FRAMES_PROC pfnFrames, void* pContext)
{
  CCountedLockScope scope(m_bufferLock);
  const int nAlign = m_input.GetBlockAlign();
  if (nAlign <= 0 || nAlign != m_output.GetBlockAlign()) return -1;
  std::optional<CWakeWait> wait;
  int nDone = 0;
  while (nDone < nFrames && !m_bStop) {
    if (m_input.GetPosition() >= m_input.GetFrameCount()) {
      if (m_bEndOfInput || !m_pFeed || !FetchInput(scope)) break;
      continue;
    }
    if (m_output.GetFreeFrames() <= 0) {
      if (!m_pSink || !DrainOutput(scope, wait)) break;
      continue;
    }
    int nIn = nFrames - nDone;
    int nOut = nIn;
    const BYTE* pIn = m_input.GetHeldSpan(nIn);
    // Half a page apart: a run's stores then never look like the loads of the frames ahead.
    if (m_output.GetFrameCount() == 0) m_output.StaggerEmptyRing(pIn, 2048);
    BYTE* pOut = m_output.GetRoomSpan(nOut);
    const int n = std::min(nIn, nOut);
    if (n <= 0) {
      // A frame split by the end of a ring (storage of an odd size): read and write this time.
      if (nDone == 0) return -1;
      break;
    }
    pfnFrames(pIn, pOut, n, pContext);
    m_input.Seek(m_input.GetPosition() + n);
    DiscardRead(m_input, n);
    m_output.Commit(n);
    nDone += n;
  }
  m_nFramesRead += nDone;
  m_nFramesWritten += nDone;
  return nDone;
}

int CSoundProcessor::TransformChecked(int nFrames, PORT_FRAMES_PROC pfnFrames, void* pContext)
{
  if (m_bStop) throw 1;
  const int nDone = Transform(nFrames, pfnFrames, pContext);
  if (nDone == 0) m_bStop = TRUE;
  // Stopped in the middle: the stop, not a short run the engine would take for the end.
  if (nDone > 0 && nDone < nFrames && m_bStop) throw 1;
  return nDone;
}

void CSoundProcessor::LendBuffers(CStreamPort* pPort)
{
  pPort->m_pfnTransform = PortTransformProc;
}

BOOL CSoundProcessor::SetParameters(CProcessParams* pParams)
{
  return TRUE;
}

int CSoundProcessor::SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages)
{
  m_bShowMessages = BYTE(bShowMessages ? 1 : 0);
  m_sourceFormat = CWaveHeader(*pFormat);
  CWaveHeader input = m_sourceFormat;
  if (!AcceptsEightBit() && input.m_wBitsPerSample == 8) {
    input.m_wBitsPerSample = 16;
    input.m_nBlockAlign = WORD(input.m_nBlockAlign * 2);
    input.m_nAvgBytesPerSec *= 2;
  }
  m_input.SetFormat(&input);
  return InitOutputFormat();
}

int CSoundProcessor::InitOutputFormat()
{
  m_output.SetFormat(&m_input.m_format);
  m_resultFormat = m_sourceFormat;
  return 1;
}

WAVEFORMATEX* CSoundProcessor::GetInputBufferFormat(WAVEFORMATEX* pOut)
{
  m_input.m_format.GetFormat(*pOut);
  return pOut;
}

WAVEFORMATEX* CSoundProcessor::GetOutputBufferFormat(WAVEFORMATEX* pOut)
{
  m_output.m_format.GetFormat(*pOut);
  return pOut;
}

WAVEFORMATEX* CSoundProcessor::GetSourceFormat(WAVEFORMATEX* pOut)
{
  m_sourceFormat.GetFormat(*pOut);
  return pOut;
}

WAVEFORMATEX* CSoundProcessor::GetResultFormat(WAVEFORMATEX* pOut)
{
  m_resultFormat.GetFormat(*pOut);
  return pOut;
}

CStreamPort* CSoundProcessor::GetPort(CStreamPort* pPort)
{
  pPort->m_bActive = TRUE;
  pPort->m_pLock = &m_engineLock;
  pPort->m_pUser = this;
  pPort->m_pfnRead = PortReadProc;
  pPort->m_pfnWrite = PortWriteProc;
  pPort->m_pfnSeekInput = PortSeekInputProc;
  pPort->m_pfnSeekOutput = PortSeekOutputProc;
  pPort->m_pfnGetInputPos = PortInputPosProc;
  pPort->m_pfnGetOutputPos = PortOutputPosProc;
  pPort->m_pfnGetInputHeader = PortInputHeaderProc;
  return pPort;
}

int CSoundProcessor::PortRead(void* pFrames, int nFrames)
{
  int nRead = Read(pFrames, nFrames);
  if (nRead == 0) m_bStop = TRUE;
  return nRead;
}

int CSoundProcessor::PortWrite(const void* pFrames, int nFrames)
{
  return Write(pFrames, nFrames);
}

int CSoundProcessor::PortReadChecked(void* pFrames, int nFrames)
{
  if (m_bStop) throw 1;
  int nRead = Read(pFrames, nFrames);
  if (nRead == 0) m_bStop = TRUE;
  return nRead;
}

int CSoundProcessor::PortWriteChecked(const void* pFrames, int nFrames)
{
  if (m_bStop) throw 1;
  const int nDone = Write(pFrames, nFrames);
  // Stopped while waiting for the sink: the stop, not a short write the engine would report.
  if (nDone < nFrames && m_bStop) throw 1;
  return nDone;
}

int CSoundProcessor::SeekInput(int nFrame, int nOrigin)
{
  CCountedLockScope scope(m_bufferLock);
  if (nOrigin == 0)
    m_input.Seek(std::max(0, nFrame - m_input.GetDiscardedFrames()));
  else if (nOrigin == 1)
    m_input.Seek(std::max(0, m_input.GetPosition() + nFrame));
  else
    return nOrigin - 1;
  return m_input.GetPosition();
}

int CSoundProcessor::SeekOutput(int nFrame, int nOrigin)
{
  CCountedLockScope scope(m_bufferLock);
  if (nOrigin == 0)
    m_output.Seek(nFrame - m_output.GetDiscardedFrames());
  else if (nOrigin == 1)
    m_output.Seek(m_output.GetPosition() + nFrame);
  else
    return nOrigin - 1;
  return m_output.GetPosition();
}

int CSoundProcessor::GetInputPos()
{
  return m_input.GetDiscardedFrames() + m_input.GetPosition();
}

int CSoundProcessor::GetOutputPos()
{
  return m_output.GetDiscardedFrames() + m_output.GetPosition();
}

void CSoundProcessor::GetInputHeader(CWaveHeader* pHeader)
{
  m_input.GetFormatTo(pHeader);
}

int CSoundProcessor::AttachFeed(CFeed* pFeed)
{
  SetFeed(pFeed);
  if (pFeed->IsReady() == 1) {
    WAVEFORMATEX format = {};
    pFeed->GetFormat(&format);
    // A processor that refuses the format (or could not make its engine) must not be started.
    return SetInputFormat(&format, FALSE) ? 1 : 0;
  }
  return 1;
}

int CSoundProcessor::SetFeed(CFeed* pFeed)
{
  m_pFeed = pFeed;
  m_pfnFeedTransfer = CallFeedTransfer;
  return 1;
}

int CSoundProcessor::AttachSink(CSink* pSink)
{
  m_pSink = pSink;
  m_pfnSinkTransfer = CallSinkTransfer;
  if (pSink->IsReady() == 1) {
    WAVEFORMATEX format = {};
    m_resultFormat.GetFormat(format);
    pSink->SetFormat(&format);
  }
  return 1;
}

CString* CSoundProcessor::GetName(CString* pName)
{
  pName->Empty();
  return pName;
}

CSoundProcessor* StartSoundProcessor()
{
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CSoundProcessor), THREAD_PRIORITY_NORMAL));
}
