#include "core/ProcessRunner.h"

#include "core/EdgeExtension.h"
#include "core/ReverseRange.h"
#include "core/WaveFile.h"
#include "core/WaveFileFeed.h"
#include "core/WaveFileSink.h"
#include "platform/afx/Exception.h"
#include "platform/base/Files.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

std::atomic<RUNPROGRESSFACTORY> g_pfnRunProgressFactory{nullptr};

int Percent(long long nDone, long long nTotal)
{
  return nTotal > 0 ? int(nDone * 100 / nTotal) : 0;
}

// Reverses a whole wave file in place.
BOOL ReverseFile(LPCSTR lpszName)
{
  CWaveFile file;
  if (!file.Open(lpszName, 2) || !file.IsHeaderValid()) return FALSE;
  int nLength = file.GetLength();
  BOOL bOk = nLength <= 1 || ReverseRangeInPlace(0, nLength - 1, &file, nullptr);
  file.Close();
  return bOk;
}

// TRUE when the file is not there or holds no more than a canonical header: nothing that a stopped
// pass could spoil.
BOOL HoldsNoFrames(LPCSTR lpszName)
{
  HANDLE h = CreateFileA(lpszName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetFileAttributesA(lpszName) == INVALID_FILE_ATTRIBUTES;
  DWORD dwHigh = 0;
  const DWORD dwLow = GetFileSize(h, &dwHigh);
  CloseHandle(h);
  return dwHigh == 0 && dwLow <= 44;
}

}  // namespace

RUNPROGRESSFACTORY SetRunProgressFactory(RUNPROGRESSFACTORY pfnFactory)
{
  return g_pfnRunProgressFactory.exchange(pfnFactory);
}

CProcessRunner::CProcessRunner(CSoundProcessor* pProcessor) : m_pProcessor(pProcessor) {}

CProcessRunner::~CProcessRunner()
{
  TerminateProcessor();
}

void CProcessRunner::TerminateProcessor()
{
  CSoundProcessor* pProcessor = m_pProcessor;
  m_pProcessor = nullptr;
  if (pProcessor) pProcessor->Terminate();
}

CProcessRunner::PassResult CProcessRunner::RunPass(CWaveFileFeed* pFeed, CWaveFileSink* pSink,
                                                   CProgressSink* pDialog, PercentKind kind,
                                                   RUNPROGRESSPROC pfnProgress, PassStop stop)
{
  // A processor that refused the input is not started.
  if (!pFeed->AttachTo(m_pProcessor)) return passFailed;
  pSink->AttachTo(m_pProcessor);
  m_pProcessor->ResetCounters();
  PostThreadMessage(m_pProcessor->m_nThreadID, WM_PROCESSOR_START, 0, 0);
  BOOL bEnding = FALSE;  // cancelled; the processor takes in what has been read
  while (!m_pProcessor->IsFinished()) {
    int nPos = pFeed->GetPosition();
    int nLength = pFeed->GetLength();
    if (pDialog && !bEnding) {
      int nPercent;
      if (kind == percentRange && m_nFirst != -1)
        nPercent = Percent(nPos - m_nFirst, std::max<long long>(1, m_nEnd - m_nFirst));
      else if (kind == percentCountdown)
        nPercent = 100 - Percent(nPos, nLength);
      else
        nPercent = Percent(nPos, nLength);
      const BOOL bStopAsked = pDialog->SetPercent(nPercent, TRUE);
      if (bStopAsked && stop == stopIgnored) {
        // After an earlier stop: the frames done are finished, and the quit still waiting does not
        // end this pass either.
        pDialog->SetCancelled(FALSE);
      } else if (bStopAsked) {
        m_bCancelled = TRUE;
        if (kind != percentForward || !m_bBackOverDone) {
          // Terminate waits until the processor no longer uses the feed and the sink.
          TerminateProcessor();
          return passCancelled;
        }
        // The input ends where it has been read to; the backward pass goes over what is done.
        pFeed->EndHere();
        pDialog->SetCancelled(FALSE);
        bEnding = TRUE;
      }
    }
    if (pfnProgress && pfnProgress(nLength > 0 ? double(nPos) / nLength : 0.0) && stop == stopTaken) {
      TerminateProcessor();
      return passCancelled;
    }
    m_pProcessor->WaitFinished(100);
  }
  if (m_pProcessor->HasError() || pSink->m_bStopped) return passFailed;
  return passOk;
}

void CProcessRunner::FinishSink(CWaveFileSink* pSink, BOOL bWholeFile)
{
  if (bWholeFile) {
    // What an existing, longer destination held after the new result is not part of it.
    CWaveFile& file = pSink->GetFile();
    if (file.Seek(pSink->m_nFramesTaken, 0) < 0 || !file.Truncate())
      AfxThrowFileException(CFileException::generic, -1, file.GetName());
  }
  pSink->Flush();
}

int CProcessRunner::Run(LPCSTR lpszSource, LPCSTR lpszDestination, BOOL bShowDialog,
                        RUNPROGRESSPROC pfnProgress, BOOL bKeepProcessor)
{
  int nResult = 1;
  m_bCancelled = FALSE;
  std::unique_ptr<CWaveFileFeed> pFeed;
  std::unique_ptr<CWaveFileSink> pSink;
  std::unique_ptr<CProgressSink> pDialog;
  try {
    if (m_pProcessor) {
      pFeed.reset(new CWaveFileFeed(lpszSource));
      if (m_nFirst != -1) pFeed->SetRange(m_nFirst, m_nEnd);
      pSink.reset(new CWaveFileSink(lpszDestination, nullptr));
      if (m_nStartFrame != -1) pSink->SetStartFrame(m_nStartFrame);
      if (m_bWindow) pSink->SetWriteWindow(TRUE, m_nWindowFirst, m_nWindowEnd);
      RUNPROGRESSFACTORY pfnFactory = g_pfnRunProgressFactory;
      if (bShowDialog && pfnFactory) pDialog.reset(pfnFactory(m_pTitle));
      PassResult result =
        RunPass(pFeed.get(), pSink.get(), pDialog.get(), percentRange, pfnProgress, stopTaken);
      if (result == passOk) {
        FinishSink(pSink.get(), m_nStartFrame == -1 && !m_bWindow);
        nResult = 0;
      }
    }
  } catch (CException* e) {
    e->Delete();
    nResult = 1;
  }
  pDialog.reset();
  pSink.reset();
  pFeed.reset();
  if (!bKeepProcessor) TerminateProcessor();
  return nResult;
}

CProcessRunner::PassResult CProcessRunner::ForwardPass(LPCSTR lpszSource, LPCSTR lpszTemp,
                                                       CProgressSink* pDialog, EdgeFrames& edges)
{
  // The source continued at both ends by predicted frames, unless the processor starts each pass
  // from the signal itself: each pass has then settled when it reaches the source's first frame, and
  // the result starts and ends as one pass does.
  PassResult result = passOk;
  for (BOOL bExtend : {TRUE, FALSE}) {
    if (!bExtend) m_pProcessor->Rewind();
    CWaveFileFeed feed(lpszSource);
    if (m_nFirst != -1) feed.SetRange(m_nFirst, m_nEnd);
    if (bExtend) {
      if (m_pProcessor->StartsFromSignal()) continue;
      WAVEFORMATEX format = {};
      feed.GetFormat(&format);
      feed.SetExtension(EdgeExtensionFrames(format.nSamplesPerSec));
    }
    CWaveFileSink sink(lpszTemp, nullptr);
    result = RunPass(&feed, &sink, pDialog, percentForward, nullptr, stopTaken);
    if (result == passOk) FinishSink(&sink, TRUE);
    edges.nBefore = feed.GetExtensionBefore();
    edges.nAfter = feed.GetExtensionAfter();
    // A processor whose output is not as long as its input has no place for the source's frames
    // in it: it runs again without the extensions.
    if (result != passOk || !bExtend || m_bCancelled || sink.m_nFramesTaken == feed.m_nDelivered) break;
    edges = EdgeFrames();
  }
  return result;
}

CProcessRunner::PassResult CProcessRunner::BackwardPass(LPCSTR lpszTemp, LPCSTR lpszTarget,
                                                        CProgressSink* pDialog, RUNPROGRESSPROC pfnProgress)
{
  // The feed reads the forward result from its end and the sink writes from the end of the target,
  // so the target holds the result forwards in time. A processor whose output is not as long as its
  // input gets the pass again into a plain target, which is then reversed.
  // Going back over the frames done after a stop, a second stop would keep less than the first.
  const PassStop stop = m_bCancelled ? stopIgnored : stopTaken;
  PassResult result = passOk;
  for (BOOL bReversedSink : {TRUE, FALSE}) {
    m_pProcessor->Rewind();
    if (m_pBackwardParams) m_pProcessor->SetParameters(m_pBackwardParams);
    BOOL bMisfit = FALSE;
    {
      CWaveFileFeed feed(lpszTemp);
      feed.SetReversed();
      CWaveFileSink sink(lpszTarget, nullptr);
      if (bReversedSink) sink.SetReversed(feed.GetLength());
      result = RunPass(&feed, &sink, pDialog, percentCountdown, pfnProgress, stop);
      bMisfit = sink.IsReversedMisfit() && result != passCancelled;
      // Stopped going backwards, the target holds the result's last frames only: none of it is a
      // beginning that could be kept, so it keeps no frame.
      if (result == passCancelled) sink.m_nFramesTaken = 0;
      if (result != passFailed && !bMisfit) FinishSink(&sink, TRUE);
    }
    if (!bMisfit) {
      if (!bReversedSink && result == passOk && !ReverseFile(lpszTarget)) result = passFailed;
      break;
    }
  }
  return result;
}

void CProcessRunner::CopyWithoutExtensions(LPCSTR lpszWhole, LPCSTR lpszDestination, const EdgeFrames& edges)
{
  CWaveFile whole;
  if (!whole.Open(lpszWhole, 0) || !whole.IsHeaderValid())
    AfxThrowFileException(CFileException::generic, -1, lpszWhole);
  WAVEFORMATEX format = {};
  whole.GetFormat(format);
  long long nLeft = std::max<long long>(whole.GetLength() - edges.nBefore - edges.nAfter, 0);
  CWaveFileSink sink(lpszDestination, nullptr);
  sink.SetFormat(&format);
  sink.SetStartFrame(m_nStartFrame == -1 ? 0 : m_nStartFrame);
  if (m_bWindow) sink.SetWriteWindow(TRUE, m_nWindowFirst, m_nWindowEnd);
  if (whole.Seek(LONG(edges.nBefore), 0) < 0) AfxThrowFileException(CFileException::generic, -1, lpszWhole);
  std::vector<BYTE> block(size_t(16384) * whole.GetUnitSize());
  while (nLeft > 0) {
    int n = whole.Read(block.data(), int(std::min<long long>(16384, nLeft)));
    if (n < 0) AfxThrowFileException(CFileException::generic, -1, lpszWhole);
    if (n == 0) break;
    if (sink.GetFile().Write(block.data(), n) != n)
      AfxThrowFileException(CFileException::generic, -1, lpszDestination);
    nLeft -= n;
  }
  whole.Close();
  // A whole destination ends with the result: what a longer one held after it goes.
  if (m_nStartFrame == -1 && !m_bWindow && !sink.GetFile().Truncate())
    AfxThrowFileException(CFileException::generic, -1, lpszDestination);
  sink.Flush();
}

int CProcessRunner::RunTwoPass(LPCSTR lpszSource, LPCSTR lpszDestination, BOOL bShowDialog,
                               RUNPROGRESSPROC pfnProgress, BOOL bKeepProcessor)
{
  int nResult = 1;
  m_bCancelled = FALSE;
  m_twoPassStop = ETwoPassStop::notStopped;
  CString strTemp;
  CString strTemp2;
  std::unique_ptr<CProgressSink> pDialog;
  try {
    if (!m_pProcessor) AfxThrowFileException(CFileException::generic);
    RUNPROGRESSFACTORY pfnFactory = g_pfnRunProgressFactory;
    if (bShowDialog && pfnFactory) pDialog.reset(pfnFactory(m_pTitle));
    // The temporary files keep the names made for them (empty, exclusively) until the end, so that
    // no other running program can take them between.
    strTemp = CWaveFile::MakeTempName();
    EdgeFrames edges;
    PassResult result = ForwardPass(lpszSource, strTemp, pDialog.get(), edges);
    if (result == passOk) {
      // A whole destination without frames to keep takes the result directly. Any other is written
      // only once the result is complete, so that a stop leaves it as it was: the result is made
      // whole in a second temporary file and then put in place, a part of a file (start frame or
      // write window) with the frames of its own times.
      const BOOL bExisted = GetFileAttributesA(lpszDestination) != INVALID_FILE_ATTRIBUTES;
      const BOOL bDirect = m_nStartFrame == -1 && !m_bWindow && edges.nBefore == 0 && edges.nAfter == 0 &&
                           HoldsNoFrames(lpszDestination);
      if (!bDirect) strTemp2 = CWaveFile::MakeTempName();
      result =
        BackwardPass(strTemp, bDirect ? lpszDestination : LPCSTR(strTemp2), pDialog.get(), pfnProgress);
      DeleteFileA(strTemp);
      strTemp.Empty();
      if (result == passOk && !bDirect) CopyWithoutExtensions(strTemp2, lpszDestination, edges);
      // Stopped, a destination that the pass began is not left behind.
      if (result == passCancelled && bDirect && !bExisted) DeleteFileA(lpszDestination);
    }
    if (m_bCancelled && result == passOk) m_twoPassStop = ETwoPassStop::keptPartDone;
    if (result == passCancelled) m_twoPassStop = ETwoPassStop::keptDestination;
    if (result == passOk && !m_bCancelled) nResult = 0;
  } catch (CException* e) {
    e->Delete();
    nResult = 1;
  }
  if (!strTemp.IsEmpty()) DeleteFileA(strTemp);
  if (!strTemp2.IsEmpty()) DeleteFileA(strTemp2);
  pDialog.reset();
  if (!bKeepProcessor) TerminateProcessor();
  return nResult;
}

int RunProcessorFileToFile(CSoundProcessor* pProcessor, CProcessParams* pParams, LPCSTR lpszSource,
                           LPCSTR lpszDestination, RUNPROGRESSPROC pfnProgress)
{
  CProcessRunner runner(pProcessor);
  pParams->AdjustForLinearPhase();
  pProcessor->SetParameters(pParams);
  int nResult;
  if (pParams->IsLinearPhase())
    nResult = runner.RunTwoPass(lpszSource, lpszDestination, FALSE, pfnProgress, FALSE);
  else
    nResult = runner.Run(lpszSource, lpszDestination, FALSE, pfnProgress, FALSE);
  runner.TerminateProcessor();
  return nResult;
}
