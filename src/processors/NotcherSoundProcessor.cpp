#include "processors/NotcherSoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/LockScope.h"
#include "dsp/Denormals.h"
#include "dsp/NotchBank.h"
#include "platform/base/Sync.h"
#include "processors/ProcessorPages.h"
#include "processors/ProcessorRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

IMPLEMENT_SERIAL(CNotcherSoundProcessor, CSoundProcessor, 1)

CNotcherSoundProcessor::CNotcherSoundProcessor()
    : m_in(CNotcherParams::MAX_BLOCK_BYTES),
      m_out(CNotcherParams::MAX_BLOCK_BYTES),
      m_fade(CNotcherParams::MAX_BLOCK_BYTES)
{
}

CNotcherSoundProcessor::~CNotcherSoundProcessor() = default;

int CNotcherSoundProcessor::SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages)
{
  int nResult = CSoundProcessor::SetInputFormat(pFormat, bShowMessages);
  if (!nResult) return 0;
  CCountedLockScope scope(m_engineLock);
  m_pBank.reset();
  int nChannels = m_input.m_format.m_nChannels;
  if (nChannels < 1 || nChannels > 2) return 0;
  WAVEFORMATEX format = {};
  m_input.m_format.GetFormat(format);
  m_nStepBytes = m_params.GetBlockBytes(format.nBlockAlign);
  // A base frequency below 1 Hz gives no design: the bank passes the sound unchanged.
  UINT nFrequency = m_params.m_dFrequency >= 1.0 ? UINT(m_params.m_dFrequency) : 0;
  m_pBank.reset(new CNotchBank(format, UINT(std::max(m_params.m_nMultiplicity, 1)), nFrequency,
                               m_params.m_dBandwidth, m_nStepBytes));
  m_pBank->SetHarmonicSet(m_params.m_nHarmonicSet);
  m_pBank->Design();
  // The bank a new record is designed into while the stream runs, and the last second of input
  // that gives it its state.
  m_pNextBank.reset(new CNotchBank(format, UINT(std::max(m_params.m_nMultiplicity, 1)), nFrequency,
                                   m_params.m_dBandwidth, m_nStepBytes));
  m_pNextBank->Design();
  m_history.Reset(std::max<int>(int(format.nSamplesPerSec), 1), format.nBlockAlign,
                  format.wBitsPerSample == 8 ? 0x80 : 0);
  m_nFadeDone = -1;
  m_bUpdate = false;
  return nResult;
}

void CNotcherSoundProcessor::TakeUpdate(int nAlign)
{
  CNotcherParams params;
  {
    std::lock_guard<std::mutex> record(m_paramsMutex);
    params = m_params;
    m_bUpdate = false;
  }
  // A base frequency below 1 Hz is refused by the bank: the design heard stays.
  if (!m_pNextBank || m_history.IsEmpty()) return;
  m_pNextBank->SetHarmonicSet(params.m_nHarmonicSet);
  if (!m_pNextBank->Update(UINT(std::max(params.m_nMultiplicity, 1)), params.m_dFrequency,
                           params.m_dBandwidth))
    return;
  m_pNextBank->Reset();
  // The new notches get the state the last second of input leaves in them, oldest frame first.
  const int nStep = std::max(1, m_nStepBytes / nAlign);
  m_history.Replay(
    nStep, [&](const BYTE* pFrames, int n) { m_pNextBank->Process(pFrames, n * nAlign, m_fade.data()); });
  m_nFadeDone = 0;
}

namespace {

// The first frames of a block go from what the old design gave towards what the new one gives.
template <typename T>
void FadeInto(T* pOut, const T* pNew, int nSamples, int nChannels, int nDone, int nFadeFrames)
{
  for (int i = 0; i < nSamples; ++i) {
    const float g = std::min(1.0f, float(nDone + i / nChannels + 1) / float(nFadeFrames));
    const float a = float(pOut[i]);
    pOut[i] = T(std::lrint(a + (float(pNew[i]) - a) * g));
  }
}

}  // namespace

// One step of frames through the bank heard, and through the new one while the sound fades over to
// it.
void CNotcherSoundProcessor::FilterStep(const BYTE* pIn, int nRead, int nAlign)
{
  if (m_bUpdate && m_nFadeDone < 0) TakeUpdate(nAlign);
  const int nBytes = nRead * nAlign;
  m_pBank->Process(pIn, nBytes, m_out.data());
  if (m_nFadeDone >= 0) {
    m_pNextBank->Process(pIn, nBytes, m_fade.data());
    const int nChannels = std::max<int>(m_input.m_format.m_nChannels, 1);
    if (m_input.m_format.m_wBitsPerSample == 8)
      FadeInto(m_out.data(), m_fade.data(), nBytes, nChannels, m_nFadeDone, FADE_FRAMES);
    else
      FadeInto(reinterpret_cast<int16_t*>(m_out.data()), reinterpret_cast<const int16_t*>(m_fade.data()),
               nBytes / 2, nChannels, m_nFadeDone, FADE_FRAMES);
    m_nFadeDone += nRead;
    if (m_nFadeDone >= FADE_FRAMES) {
      std::swap(m_pBank, m_pNextBank);
      m_nFadeDone = -1;
    }
  }
  m_history.Keep(pIn, nRead);
  if (m_bBypass) std::memcpy(m_out.data(), pIn, size_t(nBytes));
}

int CNotcherSoundProcessor::GetStepFrames() const
{
  return m_nStepBytes / std::max<int>(m_input.GetBlockAlign(), 1);
}

int CNotcherSoundProcessor::Process()
{
  // A decay into silence makes slow subnormal floats, far below a 16-bit step: flushed.
  CDenormalGuard denormals;
  if (!m_pBank) return 1;
  int nAlign = std::max<int>(m_input.GetBlockAlign(), 1);
  int nFrames = std::max(1, m_nStepBytes / nAlign);
  BOOL bLast = m_bStartFromSignal && FilterLead(nFrames, nAlign);
  while (!m_bStop && !bLast) {
    if (IsInputOnHold()) {
      WaitWhileInputOnHold();
      continue;
    }
    CCountedLockScope scope(m_engineLock);
    int nRead = Read(m_in.data(), nFrames);
    bLast = nRead < nFrames;
    if (nRead <= 0) break;
    FilterStep(m_in.data(), nRead, nAlign);
    if (!m_bStop) Write(m_out.data(), nRead);
  }
  return 0;
}

// Reads up to LEAD_SECONDS of the stream's start in steps of nFrames, starts the notches from it,
// then filters and writes it a step at a time, so that a new record lands between two steps as in
// the rest of the run. TRUE when the input ended within it.
BOOL CNotcherSoundProcessor::FilterLead(int nFrames, int nAlign)
{
  const int nLead = std::max<int>(nFrames, int(m_input.m_format.m_nSamplesPerSec) * LEAD_SECONDS);
  std::vector<BYTE> in(size_t(nLead) * nAlign);
  int nHeld = 0;
  BOOL bLast = FALSE;
  while (!m_bStop && !bLast && nHeld < nLead) {
    if (IsInputOnHold()) {
      WaitWhileInputOnHold();
      continue;
    }
    CCountedLockScope scope(m_engineLock);
    const int nWanted = std::min(nFrames, nLead - nHeld);
    const int nRead = Read(in.data() + size_t(nHeld) * nAlign, nWanted);
    bLast = nRead < nWanted;
    nHeld += std::max(nRead, 0);
  }
  if (m_bStop || nHeld == 0) return bLast;
  {
    CCountedLockScope scope(m_engineLock);
    if (!m_bBypass) m_pBank->StartFromSignal(in.data(), nHeld * nAlign);
  }
  for (int nDone = 0; nDone < nHeld && !m_bStop; nDone += nFrames) {
    CCountedLockScope scope(m_engineLock);
    const int n = std::min(nFrames, nHeld - nDone);
    FilterStep(in.data() + size_t(nDone) * nAlign, n, nAlign);
    if (!m_bStop) Write(m_out.data(), n);
  }
  return bLast;
}

BOOL CNotcherSoundProcessor::SetParameters(CProcessParams* pParams)
{
  // The stream takes the record at its next step; the caller never waits for a step being played.
  std::lock_guard<std::mutex> record(m_paramsMutex);
  if (!CopyRecordIn(*this, pParams, m_params)) return FALSE;
  m_bUpdate = true;
  return TRUE;
}

void CNotcherSoundProcessor::GetParameters(CProcessParams* pParams)
{
  if (auto* pOut = dynamic_cast<CNotcherParams*>(pParams)) {
    std::lock_guard<std::mutex> record(m_paramsMutex);
    *pOut = m_params;
  }
}

CString* CNotcherSoundProcessor::GetName(CString* pName)
{
  *pName = GetDeHumName();
  return pName;
}

CWnd* CNotcherSoundProcessor::CreateParametersPage(CWnd* pParent, int nVariant)
{
  if (nVariant == 0) return CreateProcessorPage(PAGE_COMBFILTER, pParent);
  if (nVariant == 1) return CreateProcessorPage(PAGE_NOTCH, pParent);
  return nullptr;
}

CSoundProcessor* StartNotcherProcessor()
{
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CNotcherSoundProcessor), THREAD_PRIORITY_NORMAL));
}

CSoundProcessor* StartFileNotcherProcessor()
{
  CSoundProcessor* pProcessor = StartNotcherProcessor();
  if (pProcessor) static_cast<CNotcherSoundProcessor*>(pProcessor)->SetStartFromSignal(TRUE);
  return pProcessor;
}

const char* GetDeHumName()
{
  return "DeHum";
}
