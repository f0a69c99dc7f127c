#include "dsp/CDFormatResampler.h"

CCDFormatResampler::CCDFormatResampler(CWnd* pProgressParent, CWaveFile* pSource, CWaveFile* pDest,
                                       int nOrder, int nInversion, BOOL bStereo)
    : CResampler(pProgressParent, pSource, pDest, 44100, nOrder, bStereo),
      m_nInversion(nInversion),
      m_bStereoSource(bStereo)
{
  m_stereo.assign(size_t(BUFFER_FRAMES) * 2, 0);
}

CCDFormatResampler::CCDFormatResampler(int nSourceRate, int nOrder, int nInversion, BOOL bStereo)
    : CResampler(nSourceRate, 44100, nOrder, bStereo), m_nInversion(nInversion), m_bStereoSource(bStereo)
{
  m_stereo.assign(size_t(BUFFER_FRAMES) * 2, 0);
}

CCDFormatResampler::~CCDFormatResampler() = default;

void CCDFormatResampler::SetParameters(int nOrder, int nInversion)
{
  m_nOrder = nOrder;
  for (auto& k : m_pKernels) {
    if (!k) continue;
    k->SetRatio();
    k->DesignLowPass(nOrder);
  }
  m_nInversion = nInversion;
}

int CCDFormatResampler::Run(int, RESAMPLECALLBACK pCallback)
{
  return RunOwn(pCallback, -1, TRUE);
}

int CCDFormatResampler::Run(CEngineIO& io, RESAMPLECALLBACK pCallback)
{
  return RunBlocks(io, pCallback, nullptr, -1, TRUE);
}

int CCDFormatResampler::WriteFrames(CEngineIO& io, const SHORT* pFrames, int nFrames)
{
  if (m_bStereoSource) return io.Write(pFrames, nFrames);
  auto negate = [](SHORT x) { return x == -32768 ? SHORT(32767) : SHORT(-x); };
  SHORT* out = m_stereo.data();
  for (int i = 0; i < nFrames; ++i) {
    const SHORT x = pFrames[i];
    out[2 * i] = m_nInversion == CD_INVERT_LEFT ? negate(x) : x;
    out[2 * i + 1] = m_nInversion == CD_INVERT_RIGHT ? negate(x) : x;
  }
  return io.Write(out, nFrames);
}
