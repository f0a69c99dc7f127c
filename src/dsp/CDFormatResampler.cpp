/*
 * Produces 44100 Hz output and widens mono to interleaved stereo as the last step before writing.
 * Both Run overloads delegate to the base class, and the WriteFrames override does the widening.
 * The scratch buffer m_stereo is allocated once at construction and reused by every mono write.
 */
#include "dsp/CDFormatResampler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

CCDFormatResampler::CCDFormatResampler(CWnd* pProgressParent, CWaveFile* pSource, CWaveFile* pDest,
                                       int nOrder, int nInversion, BOOL bStereo)
    : CResampler(pProgressParent, pSource, pDest, 44100, nOrder, bStereo),
      m_nInversion(nInversion),
      m_bStereoSource(bStereo)
{
  // Two samples for each of BUFFER_FRAMES mono frames. WriteFrames does not check the size, so its
  // nFrames must not exceed BUFFER_FRAMES for a mono source.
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
  // The same values again leave the stream in step; a new order restarts the kernels.
  if (nOrder == m_nOrder && nInversion == m_nInversion) return;
  m_nOrder = nOrder;
  // Empty kernel slots are skipped.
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
  // Stereo frames bypass m_stereo, so the inversion setting has no effect on them.
  if (m_bStereoSource) return io.Write(pFrames, nFrames);
  // Plain negation of -32768 gives 32768, which does not fit a SHORT.
  auto negate = [](SHORT x) { return x == -32768 ? SHORT(32767) : SHORT(-x); };
  SHORT* out = m_stereo.data();
  int i = 0;
#if defined(__SSE2__)
  // Negation saturates, so -32768 becomes 32767 as above.
  const __m128i zero = _mm_setzero_si128();
  // With 20 frames this loop converts 0 to 15 and the scalar loop below finishes 16 to 19.
  for (; i + 8 <= nFrames; i += 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pFrames + i));
    const __m128i l = m_nInversion == CD_INVERT_LEFT ? _mm_subs_epi16(zero, x) : x;
    const __m128i r = m_nInversion == CD_INVERT_RIGHT ? _mm_subs_epi16(zero, x) : x;
    // The low half yields l0 r0 to l3 r3, the high half l4 r4 to l7 r7.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 8), _mm_unpackhi_epi16(l, r));
  }
#endif
  for (; i < nFrames; ++i) {
    const SHORT x = pFrames[i];
    out[2 * i] = m_nInversion == CD_INVERT_LEFT ? negate(x) : x;
    out[2 * i + 1] = m_nInversion == CD_INVERT_RIGHT ? negate(x) : x;
  }
  // The count stays in frames, although out holds twice as many samples.
  return io.Write(out, nFrames);
}
