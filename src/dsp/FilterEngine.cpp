/*
 * Filters PCM with a low-pass, high-pass, band-pass, notch or band-stop design. Start reads the
 * parameters, allocates two sets of filters and designs the first; ProcessBlock then moves the
 * stream through ProcessFrames and ProcessPiece. A design changed during the run is posted under a
 * mutex and taken up at the start of a later piece. It goes into the idle set, which is warmed
 * with recent input and faded in before the sets exchange roles, so the sound does not jump.
 */
#include "dsp/FilterEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace {
float ReadFloat(const BYTE* p)
{
  // Copied bytewise because a value inside the byte record need not be aligned.
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
int ReadInt(const BYTE* p)
{
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
}  // namespace

CFilterEngine::~CFilterEngine()
{
  if (!m_bFinished) Finish();
}

int CFilterEngine::ParameterSize(int nKind)
{
  // Two edge frequencies and two integers take 16 bytes; a single frequency and two integers take
  // 12.
  return nKind == FILTER_KIND_BANDPASS || nKind == FILTER_KIND_BANDSTOP ? 16 : 12;
}

int CFilterEngine::OrderOfOption(int nOption)
{
  switch (nOption) {
    case 1:
      return 8;
    case 2:
      return 14;
    default:
      return 4;
  }
}

int CFilterEngine::PassOrder(int nOption, BOOL bLinearPhase)
{
  if (!bLinearPhase) return OrderOfOption(nOption);
  // Linear phase halves the order, except that 14 becomes 8 and not 7: 4 gives 2 and 8 gives 4.
  return OrderOfOption(nOption) == 14 ? 8 : OrderOfOption(nOption) / 2;
}

float CFilterEngine::NotchBandwidth(int nIndex)
{
  static const float kWidths[10] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
  // An index outside the table falls back to a width of 10.
  return nIndex >= 0 && nIndex < 10 ? kWidths[nIndex] : 10.0f;
}

void CFilterEngine::TakeParameters(const void* pParameters)
{
  // A null pointer keeps the stored record, which is then read again. m_nKind must already be set,
  // since it decides both the size and the layout.
  if (pParameters) {
    std::memset(m_parameters, 0, sizeof m_parameters);
    std::memcpy(m_parameters, pParameters, size_t(ParameterSize(m_nKind)));
    m_bHasParameters = TRUE;
  }
  const BYTE* p = m_parameters;
  switch (m_nKind) {
    case FILTER_KIND_BANDPASS:
    case FILTER_KIND_BANDSTOP:
      m_fLower = ReadFloat(p);
      m_fUpper = ReadFloat(p + 4);
      m_nOption = ReadInt(p + 8);
      m_nLinearPhase = ReadInt(p + 12);
      break;
    default:  // low-pass, high-pass, notch (option = width index)
      m_fFrequency = ReadFloat(p);
      m_nOption = ReadInt(p + 4);
      m_nLinearPhase = ReadInt(p + 8);
      break;
  }
  m_nLinearPhase = 0;
}

void CFilterEngine::ComputeDesign()
{
  const float rate = float(m_nRate);
  // An edge at half the rate puts the sections' poles on the unit circle, where their output dies
  // away or grows without bound: such an edge is designed a hair below it.
  const float wHighest = 0.995f * 3.1415927f;
  // Frequencies become radians per sample: 1000 Hz at 44100 Hz gives about 0.1425. The cap
  // corresponds to 21939.75 Hz at that rate.
  m_w = std::min(m_fFrequency * 6.2831855f / rate, wHighest);
  m_w1 = std::min(m_fLower * 6.2831855f / rate, wHighest);
  m_w2 = std::min(m_fUpper * 6.2831855f / rate, wHighest);
  if (m_nKind == FILTER_KIND_NOTCH) {
    m_nOrder = 2;
    // Centre frequency over width: 1000 Hz with index 3, a width of 10, gives 100.
    m_q = m_fFrequency / NotchBandwidth(m_nOption);
  } else {
    // A positive order argument overrides the order chosen by the option.
    m_nOrder = m_nOrderArgument > 0 ? m_nOrderArgument : OrderOfOption(m_nOption);
  }
}

BOOL CFilterEngine::Start(const void* pParameters)
{
  return Start(pParameters, m_io);
}

BOOL CFilterEngine::Start(const void* pParameters, CEngineIO& io)
{
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  io.GetInputFormat(format);
  return Start(pParameters, format);
}

BOOL CFilterEngine::Start(const void* pParameters, const WAVEFORMATEX& format)
{
  m_bFinished = FALSE;
  if (!IsEngineFormat(format.nChannels, format.wBitsPerSample)) return FALSE;
  TakeParameters(pParameters);
  m_nRate = format.nSamplesPerSec > 0 ? int(format.nSamplesPerSec) : 44100;
  m_b16Bit = format.wBitsPerSample != 8;
  m_nBytesPerSample = m_b16Bit ? 2 : 1;
  m_bStereo = format.nChannels == 2;
  m_nChannels = m_bStereo ? 2 : 1;
  {
    // The design given here is the newest: later ones are posted anew.
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    // Seeds the posted design with the current one, so that a later UpdateParameters, which
    // replaces only the parameters, keeps the right kind and order.
    m_pending.nKind = m_nKind;
    m_pending.nOrder = m_nOrderArgument;
    std::memcpy(m_pending.parameters, m_parameters, sizeof m_parameters);
    m_bPending = false;
  }
  ComputeDesign();
  try {
    const size_t nBytes = size_t(BLOCK_FRAMES + 42) * FrameBytes();
    m_inBlock.assign(nBytes, 0);
    m_outBlock.assign(nBytes, 0);
    m_fadeBlock.assign(size_t(BLOCK_FRAMES) * FrameBytes(), 0);
    // A second of silence before the first frame.
    m_history.Reset(m_nRate, FrameBytes(), m_b16Bit ? 0 : 0x80);
    // Both sets are allocated up front so that a design change during the run needs no new filter
    // objects.
    Allocate(m_sets[0]);
    Allocate(m_sets[1]);
  } catch (const std::bad_alloc&) {
    Finish();
    return FALSE;
  }
  m_nLive = 0;
  // -1 means that no fade is running; from 0 on the value counts the fade frames done.
  m_nFadeDone = -1;
  if (!Design(m_sets[0])) return FALSE;
  m_nRemaining = 2147483647;
  return TRUE;
}

void CFilterEngine::Allocate(FILTERSET& set)
{
  for (int c = 0; c < m_nChannels; ++c) {
    // Every kind gets an object because a posted design may change the kind. Existing objects are
    // kept for a repeated Start.
    if (!set.pLowPass[c]) set.pLowPass[c] = std::make_unique<CButterworthLP>();
    if (!set.pHighPass[c]) set.pHighPass[c] = std::make_unique<CButterworthHP>();
    if (!set.pBandPass[c]) set.pBandPass[c] = std::make_unique<CButterworthBP>();
    if (!set.pNotch[c]) set.pNotch[c] = std::make_unique<CNotchSection>();
    if (!set.pBandStop[c]) set.pBandStop[c] = std::make_unique<CButterworthBS>();
  }
}

BOOL CFilterEngine::Design(FILTERSET& set)
{
  set.nKind = m_nKind;
  for (int c = 0; c < m_nChannels; ++c) {
    const ChannelMode mode = !m_bStereo ? ChannelMode::Mono : c == 0 ? ChannelMode::Left : ChannelMode::Right;
    switch (m_nKind) {
      case FILTER_KIND_LOWPASS:
        set.pLowPass[c]->Init(mode, m_nOrder, m_w);
        break;
      case FILTER_KIND_HIGHPASS:
        set.pHighPass[c]->Init(mode, m_nOrder, m_w);
        break;
      case FILTER_KIND_BANDPASS:
        set.pBandPass[c]->Init(mode, m_nOrder, m_w1, m_w2);
        break;
      case FILTER_KIND_NOTCH:
        set.pNotch[c]->Init(mode, 2, m_w, m_q);
        break;
      case FILTER_KIND_BANDSTOP:
        set.pBandStop[c]->Init(mode, m_nOrder, m_w1, m_w2);
        break;
      default:
        // Kind 0 makes Run copy its input unfiltered.
        set.nKind = 0;
        return FALSE;
    }
  }
  return TRUE;
}

void CFilterEngine::ResetFilters()
{
  // Both sets are cleared so that no tail of earlier sound enters a new run. The null checks cover
  // mono, where the second channel may have no objects.
  for (FILTERSET& set : m_sets)
    for (int c = 0; c < 2; ++c) {
      if (set.pLowPass[c]) set.pLowPass[c]->Reset();
      if (set.pHighPass[c]) set.pHighPass[c]->Reset();
      if (set.pBandPass[c]) set.pBandPass[c]->Reset();
      if (set.pNotch[c]) set.pNotch[c]->Reset();
      if (set.pBandStop[c]) set.pBandStop[c]->Reset();
    }
}

void CFilterEngine::Run(FILTERSET& set, const void* pIn, void* pOut, int nFrames)
{
  // The paired loop is tried first; if it declines, the objects run one after the other over the
  // same interleaved buffers.
  if (m_nChannels == 2 && FilterStereo(set, pIn, pOut, nFrames)) return;
  for (int c = 0; c < m_nChannels; ++c) {
    switch (set.nKind) {
      case FILTER_KIND_LOWPASS:
        if (set.pLowPass[c]) set.pLowPass[c]->Filter(m_b16Bit, pIn, 0, nFrames, pOut, 0);
        break;
      case FILTER_KIND_HIGHPASS:
        if (set.pHighPass[c]) set.pHighPass[c]->Filter(m_b16Bit, pIn, 0, nFrames, pOut, 0);
        break;
      case FILTER_KIND_BANDPASS:
        if (set.pBandPass[c]) set.pBandPass[c]->Filter(m_b16Bit, pIn, 0, nFrames, pOut, 0);
        break;
      case FILTER_KIND_NOTCH:
        if (set.pNotch[c]) set.pNotch[c]->Filter(m_b16Bit, pIn, 0, nFrames, pOut, 0);
        break;
      case FILTER_KIND_BANDSTOP:
        if (set.pBandStop[c]) set.pBandStop[c]->Filter(m_b16Bit, pIn, 0, nFrames, pOut, 0);
        break;
      default:
        // The copy covers all channels at once, hence the return and not another turn of the loop.
        std::memcpy(pOut, pIn, size_t(nFrames) * FrameBytes());
        return;
    }
  }
}

// Both channels in one loop, with the results of one object after the other.
BOOL CFilterEngine::FilterStereo(FILTERSET& set, const void* pIn, void* pOut, int nFrames)
{
  // The pair run of the kind's objects, when both channels have one.
  auto pair = [&](auto& p) -> BOOL {
    // FALSE sends Run back to its loop over the single channels.
    if (!p[0] || !p[1]) return FALSE;
    // The class is derived from the pointed-to object, so one lambda can call the static
    // FilterStereo of each filter type.
    std::remove_reference_t<decltype(*p[0])>::FilterStereo(*p[0], *p[1], m_b16Bit, pIn, 0, nFrames, pOut, 0);
    return TRUE;
  };
  switch (set.nKind) {
    case FILTER_KIND_LOWPASS:
      return pair(set.pLowPass);
    case FILTER_KIND_HIGHPASS:
      return pair(set.pHighPass);
    case FILTER_KIND_BANDPASS:
      return pair(set.pBandPass);
    case FILTER_KIND_NOTCH:
      return pair(set.pNotch);
    case FILTER_KIND_BANDSTOP:
      return pair(set.pBandStop);
  }
  return FALSE;
}

void CFilterEngine::ProcessFrames(const void* pIn, void* pOut, int nFrames)
{
  const BYTE* pFrom = static_cast<const BYTE*>(pIn);
  BYTE* pTo = static_cast<BYTE*>(pOut);
  for (int nDone = 0; nDone < nFrames;) {
    // Pieces stay within BLOCK_FRAMES because m_fadeBlock holds no more: 10000 frames run as 4096,
    // 4096 and 1808.
    const int n = std::min(nFrames - nDone, int(BLOCK_FRAMES));
    ProcessPiece(pFrom + size_t(nDone) * FrameBytes(), pTo + size_t(nDone) * FrameBytes(), n);
    nDone += n;
  }
}

namespace {

// The first frames of a block go from what the old design gave towards what the new one gives:
// nDone frames of the fade were done before the block.
template <typename T>
void FadeInto(T* pOut, const T* pNew, int nFrames, int nChannels, int nDone, int nFadeFrames)
{
  for (int f = 0; f < nFrames; ++f) {
    // The + 1 makes the last fade frame reach exactly 1: a fade of 4 frames would give 0.25, 0.5,
    // 0.75 and 1. The minimum leaves the frames after the end of the fade wholly to the new
    // design.
    const float g = std::min(1.0f, float(nDone + f + 1) / float(nFadeFrames));
    for (int c = 0; c < nChannels; ++c) {
      const size_t i = size_t(f) * nChannels + c;
      const float a = float(pOut[i]);
      // The mix lies between two values of type T, so the rounded result fits without clamping.
      pOut[i] = T(std::lrint(a + (float(pNew[i]) - a) * g));
    }
  }
}

}  // namespace

void CFilterEngine::ProcessPiece(const BYTE* pIn, BYTE* pOut, int nFrames)
{
  // During a fade both sets are in use, so a posted design waits until it ends; of several posts
  // the last wins. The input is read again after pOut has been written, so the two buffers must
  // not overlap.
  if (m_bPending && m_nFadeDone < 0) TakePendingDesign();
  // The filters run on while the source is heard, so that the result comes back where it is.
  Run(m_sets[m_nLive], pIn, pOut, nFrames);
  if (m_nFadeDone >= 0) {
    BYTE* pNew = m_fadeBlock.data();
    // The incoming set filters the same input into its own buffer, leaving the old result in pOut
    // to be mixed.
    Run(m_sets[1 - m_nLive], pIn, pNew, nFrames);
    if (m_b16Bit)
      FadeInto(reinterpret_cast<int16_t*>(pOut), reinterpret_cast<const int16_t*>(pNew), nFrames, m_nChannels,
               m_nFadeDone, FADE_FRAMES);
    else
      FadeInto(pOut, pNew, nFrames, m_nChannels, m_nFadeDone, FADE_FRAMES);
    m_nFadeDone += nFrames;
    if (m_nFadeDone >= FADE_FRAMES) {
      // The faded-in set becomes the live one, and the old set is free for the next design.
      m_nLive = 1 - m_nLive;
      m_nFadeDone = -1;
    }
  }
  // Keeps the unfiltered input, also under bypass, for warming the next design.
  m_history.Keep(pIn, nFrames);
  if (m_bBypass) std::memcpy(pOut, pIn, size_t(nFrames) * FrameBytes());
}

void CFilterEngine::TakePendingDesign()
{
  PENDINGDESIGN design;
  {
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    design = m_pending;
    // Cleared together with the copy, so a post made after the lock is released raises the flag
    // again.
    m_bPending = false;
  }
  // Without allocated filters there is nothing to design into, and the post is dropped.
  if (m_sets[1 - m_nLive].pLowPass[0] == nullptr) return;
  // The kind must be set before TakeParameters, which reads the record by it.
  m_nKind = design.nKind;
  m_nOrderArgument = design.nOrder;
  TakeParameters(design.parameters);
  ComputeDesign();
  FILTERSET& next = m_sets[1 - m_nLive];
  // An unknown kind starts no fade, and the live set plays on.
  if (!Design(next)) return;
  // Must come before the fade, so that the new filters have already settled on the recent sound
  // when they are first heard.
  Warm(next);
  m_nFadeDone = 0;
}

void CFilterEngine::Warm(FILTERSET& set)
{
  // Only the filter states matter here; the output is discarded in m_fadeBlock, which is free
  // because no fade is running yet.
  m_history.Replay(BLOCK_FRAMES,
                   [&](const BYTE* pFrames, int n) { Run(set, pFrames, m_fadeBlock.data(), n); });
}

void CFilterEngine::ProcessBlock()
{
  ProcessBlock(m_io);
}

void CFilterEngine::ProcessBlock(CEngineIO& io)
{
  if (m_bFinished || m_inBlock.empty()) return;
  ResetFilters();
  // Captures nothing, so that it converts to a plain function pointer; the engine travels as the
  // context.
  auto frames = [](const void* pIn, void* pOut, int nFrames, void* pContext) {
    static_cast<CFilterEngine*>(pContext)->ProcessFrames(pIn, pOut, nFrames);
  };
  while (!m_bStop) {
    CEngineBlockLock lock(io);
    // Where the I/O lends its buffers the frames are filtered there; else through the blocks.
    int n = io.Transform(BLOCK_FRAMES, frames, this);
    // A negative result means the I/O lends no buffers, so this turn falls through to Read and
    // Write; 0 ends the run.
    if (n >= 0) {
      if (n == 0) break;
      m_nRemaining -= n;
      continue;
    }
    n = io.Read(m_inBlock.data(), BLOCK_FRAMES);
    // A plain port reads 0 frames at the end of the input.
    if (n <= 0) break;
    ProcessFrames(m_inBlock.data(), m_outBlock.data(), n);
    // A write that takes fewer frames than offered ends the run.
    if (io.Write(m_outBlock.data(), n) < n) break;
    m_nRemaining -= n;
  }
}

void CFilterEngine::UpdateParameters(const void* pParameters)
{
  std::lock_guard<std::mutex> lock(m_pendingMutex);
  std::memset(m_pending.parameters, 0, sizeof m_pending.parameters);
  // The size follows the kind posted last, not the one now playing, so pParameters must be a
  // record of that kind. The memset clears what a shorter record leaves over.
  std::memcpy(m_pending.parameters, pParameters, size_t(ParameterSize(m_pending.nKind)));
  m_bPending = true;
}

void CFilterEngine::UpdateDesign(int nKind, int nOrder, const void* pParameters)
{
  std::lock_guard<std::mutex> lock(m_pendingMutex);
  m_pending.nKind = nKind;
  // An order of 0 or less leaves the choice to the option in the record.
  m_pending.nOrder = nOrder;
  std::memset(m_pending.parameters, 0, sizeof m_pending.parameters);
  std::memcpy(m_pending.parameters, pParameters, size_t(ParameterSize(nKind)));
  m_bPending = true;
}

void CFilterEngine::Finish()
{
  // Assigning empty sets destroys the filters, and their null pointers make TakePendingDesign
  // return early.
  for (FILTERSET& set : m_sets) set = FILTERSET();
  m_inBlock = {};
  m_outBlock = {};
  m_fadeBlock = {};
  m_history.Clear();
  m_nFadeDone = -1;
  // Blocks further ProcessBlock calls until the next Start, and spares the destructor a second
  // Finish.
  m_bFinished = TRUE;
}
