// The Spectrum dialog's computation: the spectrum job's frames, windowing, FFT and AR models over the
// bound window's file, then the level references of each channel and method.
#include "tools/SpectrumDlg.h"

#include "dsp/SpectrumJob.h"
#include "ui/MessagePump.h"
#include "ui/ProgressSink.h"
#include "windows/WaveHandleView.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// Result buffers start at this power, and a silent channel's curve is filled with it instead of
// the job's output.
const float kFloor = 1e-11f;
const UINT IDS_PROCESSING_BLOCK = 5214;

// Computed once, about 1.26e11; it stands in for the curve's own maximum when normalising is off.
float FixedReference()
{
  static const float f = float(std::pow(10.0, 11.1));
  return f;
}
}  // namespace

void CSpectrumDlg::Compute()
{
  m_bComputed = FALSE;
  CWaveWnd* pWave = GetWave();
  if (!pWave || !m_bBuffersReady) return;
  // A negative block start means there is no block, so the spectrum is taken around the cursor, as
  // it is in auto mode.
  const BOOL bCentred = m_opt.bAuto || m_nBlockStart < 0;
  CSpectrumRequest r;
  r.m_nCentre = m_nCursor;
  if (!bCentred) {
    r.m_nRangeStart = m_nBlockStart;
    r.m_nRangeEnd = m_nBlockEnd;
  }
  r.m_nFFTFrameLength = m_nFFTLength;
  r.m_nARFrameLength = m_nARLength;
  r.m_nAROrderIndex = m_opt.nAROrderIndex;
  r.m_nPoints = m_nPoints;
  r.m_bFFT = m_opt.bFFT;
  r.m_bAR = m_opt.bAR;
  r.m_bWindowing = m_opt.bWindowing;
  r.m_nScale = m_opt.nScale;
  r.m_bCheckBothFrames = TRUE;
  // The request holds raw pointers into these vectors, so they must keep their size and outlive
  // the job.
  std::vector<double> out[4];
  for (auto& o : out) o.assign(size_t(m_nPoints), double(kFloor));
  r.m_pFFTLeft = out[CSpectrumGraph::FFT_LEFT].data();
  r.m_pFFTRight = out[CSpectrumGraph::FFT_RIGHT].data();
  r.m_pARLeft = out[CSpectrumGraph::AR_LEFT].data();
  r.m_pARRight = out[CSpectrumGraph::AR_RIGHT].data();
  std::unique_ptr<CProgressSink> pProgress;
  if (!bCentred && m_nBlockEnd - m_nBlockStart > 2048)
    pProgress.reset(MakeProgress(IDS_PROCESSING_BLOCK, TRUE));
  r.m_pProgress = pProgress.get();

  // The progress box dispatches messages while the job reads: the window may close meanwhile, and the
  // job then fails at its next read.
  CWaveHandleView view(*pWave);
  CSpectrumJob job(view, r);
  const int nResult = job.Run();
  // The sink goes only after Run has returned, since the request still points to it until then.
  if (pProgress) {
    pProgress.reset();
    PumpMessages();
  }
  // On failure the earlier curves and references stay, but m_bComputed is already FALSE.
  if (!nResult) return;

  m_bComputed = TRUE;
  KeepOptions();
  for (BOOL& b : m_bSilent) b = FALSE;
  const int nChannels = m_bMono ? 1 : 2;
  // Both block ends are inclusive: 0 to 4095 gives 4096 samples.
  const LONG nBlock = bCentred ? 0 : LONG(m_nBlockEnd) - m_nBlockStart + 1;
  const float fFixed = FixedReference();

  // Takes a curve from the job: both values the power, or the floor when silent; the maximum.
  auto take = [&](int c, float& fMax) {
    m_bSilent[c] = job.IsSilent(c);
    fMax = 0.0f;
    for (int i = 0; i < m_nPoints; ++i) {
      const float v = m_bSilent[c] ? kFloor : float(out[c][size_t(i)]);
      m_curves[c][size_t(i)] = {v, v};
      if (i == 0 || v > fMax) fMax = v;
    }
    return !m_bSilent[c];
  };

  if (r.m_bFFT) {
    const BOOL bAverage = !bCentred && nBlock >= m_nFFTLength;
    for (int ch = 0; ch < nChannels; ++ch) {
      float fMax;
      if (!take(CSpectrumGraph::FFT_LEFT + ch, fMax)) continue;
      const float ref = m_opt.bNormalize ? fMax : fFixed;
      m_fWorkRef[ch] = ref;
      // A single frame in auto mode with normalising leaves the stored FFT reference as it was;
      // the working one still follows the frame.
      if (bAverage || !(m_opt.bAuto && m_opt.bNormalize)) m_fMethodRef[ch][0] = ref;
    }
    m_bFFTStale = FALSE;
  }
  if (r.m_bAR) {
    const BOOL bAverage = !bCentred && nBlock >= m_nARLength;
    for (int ch = 0; ch < nChannels; ++ch) {
      float fMax;
      if (!take(CSpectrumGraph::AR_LEFT + ch, fMax)) continue;
      if (m_bSilent[CSpectrumGraph::FFT_LEFT + ch]) continue;
      const float ref = m_opt.bNormalize ? fMax : fFixed;
      if (bAverage || !m_opt.bAuto) m_fMethodRef[ch][1] = ref;
      // With both methods on, the larger reference wins: FFT 4e9 and AR 6e9 give 6e9, while AR 3e9
      // leaves 4e9.
      if (m_opt.bAR && !(m_opt.bFFT && !(ref > m_fWorkRef[ch]))) m_fWorkRef[ch] = ref;
    }
    m_bARStale = FALSE;
  }
  ApplyReference();
}

// Scales from the raw values, so it can run again after a change of reference without the
// divisions adding up.
void CSpectrumDlg::ApplyReference()
{
  for (int ch = 0; ch < (m_bMono ? 1 : 2); ++ch) {
    const int f = CSpectrumGraph::FFT_LEFT + ch, a = CSpectrumGraph::AR_LEFT + ch;
    // One silent method leaves both of the channel's curves unscaled.
    if (m_bSilent[f] || m_bSilent[a]) continue;
    // With neither box set, the working reference from Compute stands.
    if (!m_opt.bAuto && IsFull()) {
      if (m_bBoxFFT && m_bBoxAR)
        m_fWorkRef[ch] = std::max(m_fMethodRef[ch][0], m_fMethodRef[ch][1]);
      else if (m_bBoxFFT)
        m_fWorkRef[ch] = m_fMethodRef[ch][0];
      else if (m_bBoxAR)
        m_fWorkRef[ch] = m_fMethodRef[ch][1];
    }
    const float ref = m_fWorkRef[ch];
    // Written as a negation so that NaN is skipped along with zero and negative values.
    if (!(ref > 0.0f)) continue;
    for (int c : {f, a})
      for (CSpectrumPoint& p : m_curves[c]) p.fShown = p.fRaw / ref;
  }
}
