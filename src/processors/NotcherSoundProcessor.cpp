#include "processors/NotcherSoundProcessor.h"

#include "platform/afx/Archive.h"

#include "core/LockScope.h"
#include "dsp/Denormals.h"
#include "dsp/NotchBank.h"
#include "platform/base/Sync.h"
#include "processors/ProcessorPages.h"
#include "processors/ProcessorRecord.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_SERIAL(CNotcherSoundProcessor, CSoundProcessor, 1)

CNotcherSoundProcessor::CNotcherSoundProcessor()
    : m_in(CNotcherParams::MAX_BLOCK_BYTES), m_out(CNotcherParams::MAX_BLOCK_BYTES)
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
  return nResult;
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
    int nBytes = nRead * nAlign;
    if (m_bBypass)
      std::memcpy(m_out.data(), m_in.data(), size_t(nBytes));
    else
      m_pBank->Process(m_in.data(), nBytes, m_out.data());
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
    const BYTE* pIn = in.data() + size_t(nDone) * nAlign;
    if (m_bBypass)
      std::memcpy(m_out.data(), pIn, size_t(n) * nAlign);
    else
      m_pBank->Process(pIn, n * nAlign, m_out.data());
    if (!m_bStop) Write(m_out.data(), n);
  }
  return bLast;
}

BOOL CNotcherSoundProcessor::SetParameters(CProcessParams* pParams)
{
  CCountedLockScope scope(m_engineLock);
  if (!CopyRecordIn(*this, pParams, m_params)) return FALSE;
  if (m_pBank) {
    // The block length of a bank stays as it was built; a base frequency below 1 Hz is refused
    // by the bank, which keeps its design.
    m_pBank->SetHarmonicSet(m_params.m_nHarmonicSet);
    m_pBank->Update(UINT(std::max(m_params.m_nMultiplicity, 1)), m_params.m_dFrequency,
                    m_params.m_dBandwidth);
  }
  return TRUE;
}

void CNotcherSoundProcessor::GetParameters(CProcessParams* pParams)
{
  CopyRecordOut(m_engineLock, m_params, pParams);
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
