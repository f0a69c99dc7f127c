/*
 * Subtracts a band-limited copy of each channel from the other, block by block, with overlapping
 * frames. Process reads half a frame at a time, joins it to the half before, filters the whole
 * frame through BandLimit and adds the faded halves of neighbouring frames. SetInputFormat has to
 * succeed first, since it sizes the buffers, the window and the transform. The engine lock guards
 * the settings and buffers that the processing thread shares with callers.
 */
#include "processors/SuppressVocalSoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/LockScope.h"
#include "platform/base/Sync.h"
#include "processors/ProcessorPages.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(CSuppressVocalSoundProcessor, CSoundProcessor, 1)

namespace {

const float kLimit = 32766.0f;

SHORT OutputSample(float v)
{
  // Truncated toward zero, then limited.
  float t = std::trunc(v);
  // The negated test also catches NaN, which becomes 0 because its conversion to an integer would
  // be undefined.
  if (!(t <= kLimit)) t = t != t ? 0.0f : kLimit;
  if (t < -kLimit) t = -kLimit;
  return SHORT(t);
}

}  // namespace

// The frame lasts about 46 ms at each of 11025, 22050 and 44100 Hz.
int CSuppressVocalSoundProcessor::FrameSizeForRate(DWORD nRate)
{
  if (nRate <= 11025) return 512;
  if (nRate <= 22050) return 1024;
  return 2048;
}

int CSuppressVocalSoundProcessor::SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages)
{
  int nResult = CSoundProcessor::SetInputFormat(pFormat, bShowMessages);
  if (!nResult) return 0;
  if (m_input.m_format.m_nChannels != 2) {
    ReportError(5444);
    return FALSE;
  }
  CCountedLockScope scope(m_engineLock);
  m_nN = FrameSizeForRate(m_input.m_format.m_nSamplesPerSec);
  m_nM = m_nN / 2;
  for (auto* v : {&m_A0, &m_A1, &m_A2, &m_B0, &m_B1, &m_B2}) v->assign(size_t(m_nM) + 1, 0.0f);
  for (auto* v : {&m_X1, &m_X2, &m_Y1, &m_Y2}) v->assign(size_t(m_nN) + 1, 0.0f);
  m_w.assign(size_t(m_nN) + 1, 0.0f);
  // A raised cosine, near 0 at the ends and near 1 in the middle. Values half a frame apart add up
  // to about 1, so overlapping frames join without a change of level.
  for (int i = 0; i <= m_nN; ++i)
    m_w[i] = float((std::cos((2.0 * i - m_nN - 1) * 3.14 / (m_nN - 1)) + 1.0) / 2.0);
  m_in.assign(size_t(m_nM) * 2, 0);
  m_out.assign(size_t(m_nM) * 2, 0);
  m_fft.SetSize(m_nN, m_X1.data());
  return nResult;
}

void CSuppressVocalSoundProcessor::BandLimit(float* pX, float* pY, int nBass, int nTreble)
{
  // With both counts at 0 the transforms are skipped and the other channel is subtracted over its
  // full band.
  if (nBass + nTreble <= 0) return;
  const int N = m_nN, M = m_nM;
  for (float* p : {pX, pY}) {
    m_fft.Forward(p);
    // Frame position k is p[k + 1].
    for (int j = 0; j < nBass; ++j) p[j + 1] = p[N - 1 - j + 1] = 0.0f;
    // Clears both sides of the middle: with N = 2048 and a count of 183, positions 841 to 1023 and
    // 1024 to 1206.
    for (int j = 0; j < nTreble; ++j) p[M - 1 - j + 1] = p[M + j + 1] = 0.0f;
    m_fft.Inverse(p);
  }
}

int CSuppressVocalSoundProcessor::Process()
{
  if (m_nN == 0) return 1;
  const int N = m_nN, M = m_nM;
  int nStep = 0;
  BOOL bLast = FALSE;
  while (!m_bStop && !bLast) {
    if (IsInputOnHold()) {
      WaitWhileInputOnHold();
      continue;
    }
    // Taken anew for each block, and only after the wait, so that SetParameters can get in
    // between; a new record therefore acts from the next block on.
    CCountedLockScope scope(m_engineLock);
    // Counts beyond half a frame would reach outside the frame.
    const int nBass = std::clamp(m_params.m_nBass, 0, M);
    const int nTreble = std::clamp(m_params.m_nTreble, 0, M);
    const float a = m_params.m_fAttenuation;
    int nRead = Read(m_in.data(), M);
    bLast = nRead < M;
    if (nRead <= 0) break;
    if (m_bBypass) {
      if (!m_bStop) Write(m_in.data(), nRead);
      continue;
    }
    // A short last block is filled up with its last frame, which avoids a jump to silence inside
    // the transformed frame. The break above guarantees that there is such a frame.
    for (int j = nRead; j < M; ++j) {
      m_in[2 * j] = m_in[2 * (nRead - 1)];
      m_in[2 * j + 1] = m_in[2 * (nRead - 1) + 1];
    }
    // Step 0 only stores its block, step 1 completes the first frame, and each later step puts its
    // block into the third buffer.
    float* A = nStep == 0 ? m_A0.data() : nStep == 1 ? m_A1.data() : m_A2.data();
    float* B = nStep == 0 ? m_B0.data() : nStep == 1 ? m_B1.data() : m_B2.data();
    for (int j = 0; j < M; ++j) {
      A[j] = m_in[2 * j];
      B[j] = m_in[2 * j + 1];
    }
    float* X1 = m_X1.data() + 1;  // frame position k at X1[k]
    float* Y1 = m_Y1.data() + 1;
    float* X2 = m_X2.data() + 1;
    float* Y2 = m_Y2.data() + 1;
    if (nStep == 1) {
      for (int j = 0; j < M; ++j) {
        X1[j] = m_A0[j];
        X1[M + j] = m_A1[j];
        Y1[j] = m_B0[j];
        Y1[M + j] = m_B1[j];
        X2[j] = m_A1[j];
        Y2[j] = m_B1[j];
      }
      BandLimit(m_X1.data(), m_Y1.data(), nBass, nTreble);
      // The first half-frame has no earlier frame to overlap, so it goes out without the window.
      // With a = 1 and no band limits, equal samples of 1000 in both channels cancel to 0.
      for (int j = 0; j < M; ++j) {
        m_out[2 * j] = OutputSample(m_A0[j] - a * Y1[j]);
        m_out[2 * j + 1] = OutputSample(m_B0[j] - a * X1[j]);
      }
      if (!m_bStop) Write(m_out.data(), M);
      for (int j = 0; j < M; ++j) {
        X1[M + j] *= m_w[M + j];
        Y1[M + j] *= m_w[M + j];
      }
    } else if (nStep >= 2) {
      for (int j = 0; j < M; ++j) {
        X2[M + j] = m_A2[j];
        Y2[M + j] = m_B2[j];
      }
      BandLimit(m_X2.data(), m_Y2.data(), nBass, nTreble);
      if (!bLast)
        for (int i = 0; i < N; ++i) {
          X2[i] *= m_w[i];
          Y2[i] *= m_w[i];
        }
      for (int j = 0; j < M; ++j) {
        // The block before the newest one is written here: the faded end of the previous frame
        // plus the start of this one make up the other channel.
        m_out[2 * j] = OutputSample(m_A1[j] - a * (Y1[M + j] + Y2[j]));
        m_out[2 * j + 1] = OutputSample(m_B1[j] - a * (X1[M + j] + X2[j]));
      }
      if (!m_bStop) Write(m_out.data(), M);
      if (bLast) {
        // Only the frames really read are written, not the filling.
        for (int j = 0; j < nRead; ++j) {
          m_out[2 * j] = OutputSample(m_A2[j] - a * Y2[M + j]);
          m_out[2 * j + 1] = OutputSample(m_B2[j] - a * X2[M + j]);
        }
        if (!m_bStop) Write(m_out.data(), nRead);
      }
      // The newest frame and block become the previous ones for the next step, by exchanging
      // storage instead of copying.
      std::swap(m_X1, m_X2);
      std::swap(m_Y1, m_Y2);
      std::swap(m_A1, m_A2);
      // The pointers are fetched again because the old ones now lead into the buffers named m_X1
      // and m_Y1.
      X2 = m_X2.data() + 1;
      Y2 = m_Y2.data() + 1;
      std::swap(m_B1, m_B2);
      for (int j = 0; j < M; ++j) {
        X2[j] = m_A1[j];
        Y2[j] = m_B1[j];
      }
    }
    ++nStep;
  }
  return 0;
}

BOOL CSuppressVocalSoundProcessor::SetParameters(CProcessParams* pParams)
{
  auto* pRecord = dynamic_cast<CSuppressVocalParams*>(pParams);
  CCountedLockScope scope(m_engineLock);
  // The base class receives the record even when its type is foreign; the engine's own settings
  // then stay as they were.
  CSoundProcessor::SetParameters(pParams);
  if (!pRecord) return FALSE;
  m_params.Assign(*pRecord);
  return TRUE;
}

void CSuppressVocalSoundProcessor::GetParameters(CProcessParams* pParams)
{
  auto* pRecord = dynamic_cast<CSuppressVocalParams*>(pParams);
  if (!pRecord) return;
  CCountedLockScope scope(m_engineLock);
  pRecord->Assign(m_params);
}

CString* CSuppressVocalSoundProcessor::GetName(CString* pName)
{
  *pName = "Suppress lead vocal";
  return pName;
}

CWnd* CSuppressVocalSoundProcessor::CreateParametersPage(CWnd* pParent, int nVariant)
{
  return CreateProcessorPage(PAGE_SUPPRESSVOCAL, pParent);
}

CSoundProcessor* StartSuppressVocalProcessor()
{
  // No creation flags are passed, so the thread starts running at once.
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CSuppressVocalSoundProcessor), THREAD_PRIORITY_NORMAL));
}
