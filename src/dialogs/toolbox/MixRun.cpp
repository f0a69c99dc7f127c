/*
 * Carries out one mix from start to end: it opens both inputs and the output, attaches them to the
 * processor, posts the start message and polls until the processor has finished or the user
 * cancels. File errors become a result code, and a failed or cancelled run still goes through the
 * same Terminate, Flush and close steps as a complete one.
 */
#include "dialogs/toolbox/MixRun.h"

#include <algorithm>
#include <memory>

#include "core/WaveFileFeed.h"
#include "core/WaveFileSink.h"
#include "platform/afx/Exception.h"
#include "platform/base/Files.h"
#include "processors/MixSoundProcessor.h"
#include "ui/ProgressSink.h"

int RunMixFileToFile(LPCSTR lpszInput1, LPCSTR lpszInput2, LPCSTR lpszOutput, const CMixParams& params,
                     int nFirst, int nLast, BOOL bNewOutput, CProgressSink* pProgress)
{
  auto* pMix = DYNAMIC_DOWNCAST(CMixSoundProcessor, StartMixProcessor());
  if (!pMix) return MIX_FAILED;
  int nResult = MIX_FAILED;
  std::unique_ptr<CWaveFileFeed> pFeed1, pFeed2;
  std::unique_ptr<CWaveFileSink> pSink;
  try {
    if (bNewOutput) ::DeleteFileA(lpszOutput);
    pFeed1 = std::make_unique<CWaveFileFeed>(lpszInput1);
    pFeed2 = std::make_unique<CWaveFileFeed>(lpszInput2);
    pSink = std::make_unique<CWaveFileSink>(lpszOutput, nullptr);
    if (nFirst >= 0) {
      // SetRange takes an end one past the last frame, so frames 100..199 are passed as 100 and
      // 200.
      pFeed1->SetRange(nFirst, nLast + 1);
      pFeed2->SetRange(nFirst, nLast + 1);
    }
    // The switch decides which input the next feed is attached to; it is back on the first input
    // before the sink follows.
    pMix->SetSecondInputSwitch(FALSE);
    BOOL bAttached = pFeed1->AttachTo(pMix);
    pMix->SetSecondInputSwitch(TRUE);
    bAttached = bAttached && pFeed2->AttachTo(pMix);
    pMix->SetSecondInputSwitch(FALSE);
    bAttached = bAttached && pSink->AttachTo(pMix);
    if (bAttached) {
      CMixParams record = params;
      pMix->SetParameters(&record);
      pMix->ResetCounters();
      PostThreadMessage(pMix->m_nThreadID, WM_PROCESSOR_START, 0, 0);
      nResult = MIX_DONE;
      const int nStart = std::max(0, nFirst);
      while (!pMix->IsFinished()) {
        if (pProgress) {
          const int nEnd = nFirst >= 0 ? nLast : pFeed1->GetLength();
          const long long nSpan = std::max<long long>(1, (long long)nEnd - nStart);
          // Counted from the start of the range: position 1500 in frames 1000..3000 gives 500 *
          // 100 / 2000 = 25. The 64-bit product keeps long files from overflowing.
          const int nPercent =
            int(std::clamp<long long>((pFeed1->GetPosition() - nStart) * 100LL / nSpan, 0, 100));
          if (pProgress->SetPercent(nPercent, TRUE)) {
            nResult = MIX_CANCELLED;
            break;
          }
        }
        pMix->WaitFinished(100);
      }
      if (nResult == MIX_DONE && (pMix->HasError() || pSink->m_bStopped)) nResult = MIX_FAILED;
    }
  } catch (CException* e) {
    e->ReportError();
    e->Delete();
    nResult = MIX_FAILED;
  }
  // The processor stops using the feeds and the sink before they go.
  pMix->Terminate();
  if (pSink) {
    try {
      // A write that fails this late still turns a finished run into MIX_FAILED.
      pSink->Flush();
    } catch (CException* e) {
      e->Delete();
      nResult = MIX_FAILED;
    }
  }
  pSink.reset();
  pFeed2.reset();
  pFeed1.reset();
  return nResult;
}
