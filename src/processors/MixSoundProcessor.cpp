/*
 * Mixes two 16-bit inputs in steps of up to 512 frames. SetInputFormat has to size the three
 * buffers before Process runs. Each step copies the record under the engine lock, reads both
 * inputs and writes the mix or, in bypass, one input unchanged. SetParameters takes the same lock,
 * so a new record applies from a later step and not in the middle of one.
 */
#include "processors/MixSoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/LockScope.h"
#include "platform/base/Sync.h"
#include "processors/ProcessorRecord.h"

#include <algorithm>

IMPLEMENT_SERIAL(CMixSoundProcessor, CDoubleFeedSoundProcessor, 1)

SHORT CMixSoundProcessor::MixSample(int a, int b, const CMixParams& params, BOOL& bClipped)
{
  double s1 = params.m_bInvertFirst ? -1.0 : 1.0;
  double s2 = params.m_bInvertSecond ? -1.0 : 1.0;
  double r = params.m_dRatio;
  // With ratio 0.25, the second input inverted and gain 2, samples 1000 and 400 give (750 - 100) *
  // 2 = 1300.
  double v = ((1.0 - r) * s1 * a + r * s2 * b) * params.m_dGain;
  // The limits are tested on the double, since converting an out-of-range value to SHORT gives no
  // defined sample.
  if (v > 32767.0) {
    bClipped = TRUE;
    return 32767;
  }
  if (v < -32768.0) {
    bClipped = TRUE;
    return -32768;
  }
  return SHORT(v);
}

int CMixSoundProcessor::SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages)
{
  int nResult = CSoundProcessor::SetInputFormat(pFormat, bShowMessages);
  if (!nResult) return 0;
  size_t nSamples = size_t(STEP_FRAMES) * std::max<int>(m_input.m_format.m_nChannels, 1);
  m_first.assign(nSamples, 0);
  m_second.assign(nSamples, 0);
  m_out.assign(nSamples, 0);
  return nResult;
}

int CMixSoundProcessor::Process()
{
  m_bClipped = FALSE;
  int nChannels = std::max<int>(m_input.m_format.m_nChannels, 1);
  if (m_first.size() < size_t(STEP_FRAMES) * nChannels) return 1;
  BOOL bLast = FALSE;
  while (!m_bStop && !bLast) {
    // The wait happens before the lock is taken, so a held input does not block SetParameters.
    if (IsInputOnHold()) {
      WaitWhileInputOnHold();
      continue;
    }
    CCountedLockScope scope(m_engineLock);
    CMixParams params = m_params;
    int n = ReadInputs(m_first.data(), m_second.data(), STEP_FRAMES);
    // A short read ends the loop only after its own frames have been written.
    bLast = n < STEP_FRAMES;
    if (n <= 0) break;
    if (m_bBypass) {
      const SHORT* pPass = params.m_dRatio > 0.5 ? m_second.data() : m_first.data();
      if (!m_bStop) Write(pPass, n);
      continue;
    }
    BOOL bClipped = FALSE;
    for (int i = 0; i < n * nChannels; ++i) m_out[i] = MixSample(m_first[i], m_second[i], params, bClipped);
    if (bClipped) m_bClipped = TRUE;
    if (!m_bStop) Write(m_out.data(), n);
  }
  return 0;
}

BOOL CMixSoundProcessor::SetParameters(CProcessParams* pParams)
{
  CCountedLockScope scope(m_engineLock);
  if (!CopyRecordIn(*this, pParams, m_params)) return FALSE;
  return TRUE;
}

void CMixSoundProcessor::GetParameters(CProcessParams* pParams)
{
  CopyRecordOut(m_engineLock, m_params, pParams);
}

CSoundProcessor* StartMixProcessor()
{
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CMixSoundProcessor), THREAD_PRIORITY_NORMAL));
}
