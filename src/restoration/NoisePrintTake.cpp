/*
 * Turns the marked block into the current noiseprint. The left or only channel is estimated first,
 * then the right, and the curves are built from the resulting models. After that the print is
 * named and its audition sample written. A failed take leaves no loaded print, because the earlier
 * one has been given up by then.
 */
#include <algorithm>

#include "dsp/WaveView.h"
#include "restoration/DeHissIO.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintEstimate.h"
#include "restoration/NoisePrintManager.h"

BOOL TakeNoisePrint(CWaveView& view, CDeHissProgress& progress)
{
  LONG bs = -1, be = -1;
  view.GetBlock(bs, be);
  if (bs < 0 || be < 0 || bs == be) {
    progress.ErrorMessage(IDS_NOISEPRINT_MARK_BLOCK);
    return FALSE;
  }
  CCurrentNoiseModels& cur = GetCurrentNoiseModels();
  CNoisePrint& print = GetCurrentNoisePrint();
  // From here on the current noiseprint is no library entry.
  GetNoisePrintLibraryState().m_nCurrentIndex = -1;
  CNoiseEstimateRequest req;
  req.m_pSource = &view;
  req.m_nStart = std::min(bs, be);
  req.m_nEnd = std::max(bs, be);
  req.m_nChannel = 1;
  BOOL bOk = EstimateNoisePrintFromBlock(req, progress) == 0;
  if (bOk) {
    if (view.GetChannels() == 1) {
      // A mono recording fills both channels, so the validity check below can test left and right
      // alike.
      std::copy(cur.m_left, cur.m_left + 5, cur.m_right);
    } else {
      req.m_nChannel = 0;
      bOk = EstimateNoisePrintFromBlock(req, progress) == 0;
    }
  }
  if (bOk && cur.m_bLoaded) {
    bool allValid = true;
    for (int s = 0; s < 5; ++s) allValid = allValid && cur.m_left[s].m_nValid && cur.m_right[s].m_nValid;
    if (!allValid) {
      bOk = print.Take(&view, TRUE, -1);
    } else {
      print.LoadSettings(&view);
      print.Rebuild(-1);
      bOk = print.ComputeFromSelection(view);
    }
  }
  if (!bOk) {
    cur.m_bLoaded = 0;
    print.m_raw.bHasSample = 0;
    print.SetName(DeHissLoadString(IDS_NOISEPRINT_NONE));
    CurrentNoisePrintName() = DeHissLoadString(IDS_NOISEPRINT_NONE);
    return FALSE;
  }
  cur.m_bLoaded = 1;
  print.SetName(DeHissLoadString(IDS_NOISEPRINT_ANONYMOUS));
  CurrentNoisePrintName() = DeHissLoadString(IDS_NOISEPRINT_ANONYMOUS);
  // The print stands even without a sample, as happens when the block is shorter than half a
  // second.
  const BOOL bSample = CNoisePrintManager::SaveNoisePrintSample(view, 0);
  print.m_raw.nSampleNumber = 0;
  print.m_raw.bHasSample = bSample ? 1 : 0;
  return TRUE;
}
