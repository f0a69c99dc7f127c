/*
 * Derives noise models from a block of a recording, one for each of five FFT sizes, for a single
 * channel per call. For each size the block is cut into adjoining windows, each window is
 * high-pass filtered and analysed, and the averaged result is stored in the program-wide current
 * models. The loaded flag there is cleared before the work and set again once the models are
 * written. On request the spectrum of one finished model is returned to the caller as well.
 */
#include "restoration/NoisePrintEstimate.h"

#include "dsp/EngineIO.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "dsp/SpectralEstimator.h"
#include "dsp/WaveView.h"
#include "restoration/DeHissIO.h"
#include "restoration/NoisePrint.h"

namespace {

// Gives one sample centred on zero: 8-bit data is unsigned with its middle at 128. In 16-bit
// stereo, frame 3 of channel 1 lies at byte 3 * 4 + 2 = 14.
float ChannelSample(const BYTE* p, int i, int nAlign, int nChannel, bool b16)
{
  const BYTE* q = p + size_t(i) * nAlign;
  if (b16) {
    SHORT v;
    std::memcpy(&v, q + 2 * nChannel, 2);
    return float(v);
  }
  return float(q[nChannel]) - 128.0f;
}

void InvalidateModel(CNoiseModel& m)
{
  m.Clear();
}

}  // namespace

// Returns a reference to the one shared name, so callers change it by assigning to the result.
CString& CurrentNoisePrintName()
{
  static CString name("none");
  return name;
}

int EstimateNoisePrintFromBlock(CNoiseEstimateRequest& req, CDeHissProgress& progress)
{
  // The end frame is inclusive, so a difference of 2047 means 2048 frames, exactly one window of
  // the longest model.
  if (req.m_nEnd - req.m_nStart < 2047) {
    progress.ErrorMessage(IDS_NOISEPRINT_BLOCK_TOO_SMALL);
    return 1;
  }
  if (!req.m_pSource) {
    progress.ErrorMessage(IDS_DEHISS_NO_PARENT_WINDOW);
    return 1;
  }
  CWaveView& view = *req.m_pSource;
  if (!IsEngineFormat(view.GetChannels(), view.GetBitsPerSample())) {
    progress.ErrorMessage(IDS_DEHISS_BAD_FORMAT);
    return 1;
  }
  const int channels = view.GetChannels();
  const bool b16 = view.GetBitsPerSample() == 16;
  const int align = channels * (b16 ? 2 : 1);
  req.m_bMono = channels == 1;
  const bool left = req.m_bMono || req.m_nChannel == 1;
  const int ch = left ? 0 : 1;
  const DWORD rate = view.GetSampleRate();
  const float a = rate == 11025 ? 0.97f : (rate == 44100 ? 0.99f : 0.98f);
  CCurrentNoiseModels& cur = GetCurrentNoiseModels();
  CNoiseModel* models = left ? cur.m_left : cur.m_right;
  // From here until the models are complete no print counts as loaded; the out-of-memory return
  // below leaves it that way.
  cur.m_bLoaded = 0;

  std::vector<BYTE> input;
  std::vector<float> buffer;
  std::unique_ptr<CSpectralEstimator> pEst;
  try {
    input.assign(size_t(2048) * align, 0);
    buffer.assign(2048, 0.0f);
    pEst = std::make_unique<CSpectralEstimator>(1, 20, 256, 1);
  } catch (const std::bad_alloc&) {
    progress.ErrorMessage(IDS_DEHISS_OUT_OF_MEMORY);
    return 1;
  }
  progress.OpenProgress(FALSE);
  progress.SetPercent(0, TRUE);

  int stoppedAt = -1;
  BOOL bCancelled = FALSE;
  for (int s = 0; s < NOISEPRINT_SIZES && stoppedAt < 0; ++s) {
    const int N = NoisePrintFFTSize(s), L = NoisePrintModelLength(s);
    if (!pEst->Init(1, 20, L, 1)) {
      progress.ErrorMessage(IDS_DEHISS_OUT_OF_MEMORY);
      stoppedAt = s;
      break;
    }
    // Frames beyond the last whole window are unused: 5000 frames at L = 2048 give 2 windows and
    // leave 904 out.
    const LONG W = (req.m_nEnd - req.m_nStart + 1) / L;
    // The mean of up to 100 first frames starts the low-pass near the recording's offset, which
    // keeps a start-up step out of the first window.
    const int n100 = std::max(0, view.ReadFrames(req.m_nStart, 100, input.data()));
    float lp = 0.0f;
    for (int i = 0; i < n100; ++i) lp += ChannelSample(input.data(), i, align, ch, b16);
    if (n100 > 0) lp /= float(n100);
    double levelSum = 0.0;
    double refl[20] = {};
    int j = 0;
    for (LONG b = 0; b < W; ++b) {
      const int got = std::max(0, view.ReadFrames(req.m_nStart + b * L, L, input.data()));
      for (int i = 0; i < L; ++i) {
        const float x = i < got ? ChannelSample(input.data(), i, align, ch, b16) : 0.0f;
        // lp follows the slow part of the signal and the rest is analysed: with lp 0, x 100 and a
        // 0.98, lp becomes 2 and the output 98. It carries over between windows, so no jump arises
        // at their edges.
        lp = (lp - x) * a + x;
        buffer[size_t(i)] = x - lp;
      }
      if (pEst->AnalyseFloat(buffer.data())) {
        ++j;
        levelSum += pEst->m_fErrorPower;
        for (int k = 0; k < 20; ++k) refl[k] += pEst->Reflection()[k];
      }
      // Each size takes a fifth of the bar: with W = 8, s = 1 and b = 3 this gives 12 * 100 / 40 =
      // 30.
      const int percent = int((LONGLONG(W) * s + b + 1) * 100 / (LONGLONG(W) * 5));
      if (progress.SetPercent(percent, TRUE)) {
        bCancelled = TRUE;
        stoppedAt = s;
        break;
      }
    }
    if (stoppedAt >= 0) break;
    CNoiseModel& m = models[s];
    m.Clear();
    if (j > 0) {
      float k[20];
      // Reflection coefficients are averaged because a mean of values between -1 and 1 stays in
      // that range, which keeps the model stable; averaging predictor coefficients would not
      // ensure this.
      for (int i = 0; i < 20; ++i) k[i] = float(refl[i] / j);
      pEst->ToPredictor(k);
      m.m_nValid = 1;
      // Mean error power scaled by N / L, which is 0.5 for the first size (128 / 256) and 1 for
      // the others.
      m.m_fLevel = float(double(N) * levelSum / (double(L) * j));
      m.SetPredictor(pEst->Predictor());
    }
    pEst->Free();
  }
  progress.CloseProgress();
  // After a cancel or a failed Init, sizes already finished keep their models; the interrupted one
  // and those after it are cleared.
  if (stoppedAt >= 0)
    for (int s = stoppedAt; s < NOISEPRINT_SIZES; ++s) InvalidateModel(models[s]);

  cur.m_bMono = SHORT(req.m_bMono);
  cur.m_bLoaded = 1;
  cur.m_strSource = req.m_pSource->GetPathName();
  cur.m_nStart = req.m_nStart;
  cur.m_nEnd = req.m_nEnd;

  if (req.m_pSpectrum) {
    // A size that matches none of the five falls back to 256.
    int s = 1, N = 256;
    for (int i = 0; i < 5; ++i)
      if (req.m_nSpectrumSize == NoisePrintFFTSize(i)) s = i, N = req.m_nSpectrumSize;
    const CNoiseModel& m = models[s];
    if (m.m_nValid) {
      if (pEst->Init(1, 20, NoisePrintModelLength(s), 1)) {
        req.m_fLevel = m.m_fLevel;
        pEst->m_fErrorPower = m.m_fLevel;
        float a[20];
        m.GetPredictor(a);
        pEst->ARSpectrum(N, a);
        // Results start at element 1 and element 0 is untouched, so the caller's array needs N / 2
        // + 2 elements, 130 for N = 256.
        for (int i = 0; i <= N / 2; ++i) req.m_pSpectrum[i + 1] = pEst->Spectrum()[i];
        pEst->Free();
      } else {
        progress.ErrorMessage(IDS_DEHISS_OUT_OF_MEMORY);
      }
    }
  }
  return bCancelled ? 1 : 0;
}
