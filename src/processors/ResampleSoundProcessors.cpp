/*
 * Runs the resampling engines as sound processors, each started on a thread of its own.
 * SetInputFormat builds an engine for the new input, Process runs it, and the engine's reads come
 * back through PortRead, which ends the run by throwing when a stop is asked for. SetParameters
 * may arrive meanwhile, so records and engine are changed under m_engineLock. Changes of
 * parameters or bypass also set m_nWrittenMark, from which IsOutputComplete counts.
 */
#include "processors/ResampleSoundProcessors.h"

#include "platform/afx/Archive.h"

#include "core/LockScope.h"
#include "core/Sink.h"
#include "dsp/CDFormatResampler.h"
#include "dsp/Resampler.h"
#include "processors/PortEngine.h"
#include "processors/ProcessorPages.h"
#include "processors/ProcessorRecord.h"

#include <algorithm>
#include <climits>

// These macros define the runtime classes that the Start functions at the end pass to
// AfxBeginThread.
IMPLEMENT_SERIAL(CResampleSoundProcessor, CSoundProcessor, 1)
IMPLEMENT_SERIAL(CTrimLengthSoundProcessor, CResampleSoundProcessor, 1)
IMPLEMENT_SERIAL(CCDFormatSoundProcessor, CSoundProcessor, 1)

namespace {

int NeverCancel(double)
{
  return 0;
}

// The engines' block length, which IsOutputComplete compares with.
const LONG kEngineBlock = 4096;

}  // namespace

// 1000 frames from 22050 to 44100 give 2000. The product needs 64 bits, as a million frames times
// 48000 is far beyond an int. An unknown rate leaves the count as it is, and the result is kept
// within 0 .. INT_MAX.
int MapFramesToRate(int nFrames, int nFrom, int nTo)
{
  if (nFrom <= 0 || nTo <= 0) return nFrames;
  long long n = (long long)nFrames * nTo / nFrom;
  return int(std::min<long long>(std::max<long long>(n, 0), INT_MAX));
}

// ---- Shared

void CRateChangeSoundProcessor::SetBypass(BOOL bBypass)
{
  m_nWrittenMark = m_nFramesWritten;
  CSoundProcessor::SetBypass(bBypass);
}

int CRateChangeSoundProcessor::PortRead(void* pFrames, int nFrames)
{
  // The exception leaves the engine's Run and is caught in Process, which returns the 1.
  if (m_bStop) throw 1;
  return Read(pFrames, nFrames);
}

// With the mark at 10000 this turns TRUE at 14097 frames, more than one engine block after the
// last change.
BOOL CRateChangeSoundProcessor::IsOutputComplete()
{
  return m_nFramesWritten - m_nWrittenMark > kEngineBlock;
}

// ---- Resample

CResampleSoundProcessor::~CResampleSoundProcessor() = default;

int CResampleSoundProcessor::SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages)
{
  int nResult = CSoundProcessor::SetInputFormat(pFormat, bShowMessages);
  if (!nResult) return 0;
  CCountedLockScope scope(m_engineLock);
  bool bStereo = m_input.m_format.m_nChannels == 2;
  if (!ResetPortEngine(*this, m_pEngine, true, [&] {
        return new CResampler(nullptr, nullptr, nullptr, GetConvertedRate(), m_params.m_nFilterOrder,
                              bStereo);
      }))
    return 0;
  m_pEngine->m_nFirstFrame = 0;
  m_pEngine->m_nEndFrame = INT_MAX;
  // The first record after a new input may set the rate again.
  m_bRateFixed = FALSE;
  return nResult;
}

// Both headers get the rate and a byte rate to match, for example 48000 x 4 = 192000 for 16-bit
// stereo. The other fields of m_output come from the input, those of m_resultFormat from
// m_sourceFormat.
void CResampleSoundProcessor::SetOutputRate(int nRate)
{
  CWaveHeader output = m_input.m_format;
  output.m_nSamplesPerSec = DWORD(nRate);
  output.m_nAvgBytesPerSec = DWORD(nRate) * output.m_nBlockAlign;
  m_output.SetFormat(&output);
  m_resultFormat = m_sourceFormat;
  m_resultFormat.m_nSamplesPerSec = DWORD(nRate);
  m_resultFormat.m_nAvgBytesPerSec = DWORD(nRate) * m_resultFormat.m_nBlockAlign;
}

// The header carries the declared rate while the engine converts to GetConvertedRate. Where the
// two differ, as in Trim Length, the sound changes its length.
int CResampleSoundProcessor::InitOutputFormat()
{
  SetOutputRate(GetDeclaredRate());
  return 1;
}

int CResampleSoundProcessor::Process()
{
  if (!m_pEngine) return 1;
  try {
    m_pEngine->Run(0, NeverCancel, -1);
  } catch (int nCode) {
    return nCode;
  }
  return 0;
}

// The caller holds the engine lock. The first record that meets an engine sets the rate, tells the
// sink the new format and then fixes the rate; later ones change only the filter order, so the
// sink's format stays true while sound is running.
BOOL CResampleSoundProcessor::ApplyResampleParams(const CResampleParams& params)
{
  int nOldRate = m_params.m_nOutFreq;
  m_params.m_nOutFreq = params.m_nOutFreq;
  m_params.m_nFilterOrder = params.m_nFilterOrder;
  if (m_bRateFixed) {
    m_params.m_nOutFreq = nOldRate;  // only the order changes
  } else {
    InitOutputFormat();
    if (m_pSink) {
      WAVEFORMATEX format = {};
      m_resultFormat.GetFormat(format);
      m_pSink->SetFormat(&format);
    }
  }
  if (m_pEngine) {
    m_pEngine->SetRates(GetConvertedRate(), m_params.m_nFilterOrder);
    m_bRateFixed = TRUE;
    // Counting starts again, so that IsOutputComplete waits for output made with the new settings.
    m_nWrittenMark = m_nFramesWritten;
  }
  return TRUE;
}

BOOL CResampleSoundProcessor::SetParameters(CProcessParams* pParams)
{
  auto* pRecord = dynamic_cast<CResampleParams*>(pParams);
  CCountedLockScope scope(m_engineLock);
  // The base class receives the record even when its class is wrong and FALSE is returned.
  CSoundProcessor::SetParameters(pParams);
  if (!pRecord) return FALSE;
  return ApplyResampleParams(*pRecord);
}

void CResampleSoundProcessor::GetParameters(CProcessParams* pParams)
{
  auto* pRecord = dynamic_cast<CResampleParams*>(pParams);
  if (!pRecord) return;
  CCountedLockScope scope(m_engineLock);
  pRecord->m_nOutFreq = m_params.m_nOutFreq;
  pRecord->m_nFilterOrder = m_params.m_nFilterOrder;
}

int CResampleSoundProcessor::MapInputToOutput(int nFrames)
{
  return MapFramesToRate(nFrames, int(m_input.m_format.m_nSamplesPerSec), m_params.m_nOutFreq);
}

CString* CResampleSoundProcessor::GetName(CString* pName)
{
  *pName = "Resampler";
  return pName;
}

CWnd* CResampleSoundProcessor::CreateParametersPage(CWnd* pParent, int nVariant)
{
  return nVariant == 0 ? CreateProcessorPage(PAGE_RESAMPLE, pParent) : nullptr;
}

// ---- Trim length

int CTrimLengthSoundProcessor::GetDeclaredRate() const
{
  // With -1 and an input of 44100 the output is declared as 44100.
  return m_params.m_nDeclaredFreq >= 0 ? m_params.m_nDeclaredFreq : int(m_input.m_format.m_nSamplesPerSec);
}

BOOL CTrimLengthSoundProcessor::SetParameters(CProcessParams* pParams)
{
  auto* pRecord = dynamic_cast<CTrimLengthParams*>(pParams);
  CCountedLockScope scope(m_engineLock);
  CSoundProcessor::SetParameters(pParams);
  if (!pRecord) return FALSE;
  // Stored before ApplyResampleParams, which reaches GetDeclaredRate through InitOutputFormat and
  // needs the new declared rate there.
  m_params = *pRecord;
  ApplyResampleParams(*pRecord);
  // Every later record changes the converted rate and the output format again.
  m_bRateFixed = FALSE;
  return TRUE;
}

void CTrimLengthSoundProcessor::GetParameters(CProcessParams* pParams)
{
  CopyRecordOut(m_engineLock, m_params, pParams);
}

int CTrimLengthSoundProcessor::MapInputToOutput(int nFrames)
{
  // Counts frames by the converted rate, not the declared one: 44100 input frames converted to
  // 41895 give 41895.
  return MapFramesToRate(nFrames, int(m_input.m_format.m_nSamplesPerSec), GetConvertedRate());
}

CString* CTrimLengthSoundProcessor::GetName(CString* pName)
{
  *pName = "Trim Length";
  return pName;
}

// Both variants edit the same CTrimLengthParams record, one by a length in percent, the other by
// RPMs.
CWnd* CTrimLengthSoundProcessor::CreateParametersPage(CWnd* pParent, int nVariant)
{
  if (nVariant == 0) return CreateProcessorPage(PAGE_TRIMLENGTH, pParent);
  if (nVariant == 1) return CreateProcessorPage(PAGE_RPM, pParent);
  return nullptr;
}

// ---- CD format

CCDFormatSoundProcessor::~CCDFormatSoundProcessor() = default;

int CCDFormatSoundProcessor::SetInputFormat(const WAVEFORMATEX* pFormat, BOOL bShowMessages)
{
  int nResult = CSoundProcessor::SetInputFormat(pFormat, bShowMessages);
  if (!nResult) return 0;
  CCountedLockScope scope(m_engineLock);
  bool bStereo = m_input.m_format.m_nChannels == 2;
  if (!ResetPortEngine(*this, m_pEngine, true, [&] {
        return new CCDFormatResampler(nullptr, nullptr, nullptr, m_params.m_nFilterOrder,
                                      m_params.m_nPhaseInversion, bStereo);
      }))
    return 0;
  m_pEngine->m_nFirstFrame = 0;
  m_pEngine->m_nEndFrame = INT_MAX;
  return nResult;
}

// The output does not depend on the input or the record: 2 channels of 16 bits make 4 bytes a
// frame, and 44100 x 4 = 176400 bytes a second.
int CCDFormatSoundProcessor::InitOutputFormat()
{
  CWaveHeader cd = m_input.m_format;
  cd.m_wFormatTag = WAVE_FORMAT_PCM;
  cd.m_nChannels = 2;
  cd.m_nSamplesPerSec = 44100;
  cd.m_nAvgBytesPerSec = 176400;
  cd.m_nBlockAlign = 4;
  cd.m_wBitsPerSample = 16;
  m_output.SetFormat(&cd);
  m_resultFormat = cd;
  return 1;
}

int CCDFormatSoundProcessor::MapInputToOutput(int nFrames)
{
  return MapFramesToRate(nFrames, int(m_input.m_format.m_nSamplesPerSec), 44100);
}

int CCDFormatSoundProcessor::Process()
{
  if (!m_pEngine) return 1;
  try {
    m_pEngine->Run(0, NeverCancel);
  } catch (int nCode) {
    return nCode;
  }
  return 0;
}

BOOL CCDFormatSoundProcessor::SetParameters(CProcessParams* pParams)
{
  CCountedLockScope scope(m_engineLock);
  if (!CopyRecordIn(*this, pParams, m_params)) return FALSE;
  // Before SetInputFormat there is no engine; the record then waits in m_params, from which the
  // engine is built. The output format is fixed, so the sink needs no notice.
  if (m_pEngine) {
    m_pEngine->SetParameters(m_params.m_nFilterOrder, m_params.m_nPhaseInversion);
    m_nWrittenMark = m_nFramesWritten;
  }
  return TRUE;
}

void CCDFormatSoundProcessor::GetParameters(CProcessParams* pParams)
{
  CopyRecordOut(m_engineLock, m_params, pParams);
}

// The same text as CResampleSoundProcessor gives, so the name does not tell the two apart.
CString* CCDFormatSoundProcessor::GetName(CString* pName)
{
  *pName = "Resampler";
  return pName;
}

CWnd* CCDFormatSoundProcessor::CreateParametersPage(CWnd* pParent, int nVariant)
{
  return nVariant == 0 ? CreateProcessorPage(PAGE_CDFORMAT, pParent) : nullptr;
}

CSoundProcessor* StartResampleProcessor()
{
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CResampleSoundProcessor), THREAD_PRIORITY_NORMAL));
}

CSoundProcessor* StartCDFormatProcessor()
{
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CCDFormatSoundProcessor), THREAD_PRIORITY_NORMAL));
}

CSoundProcessor* StartTrimLengthProcessor()
{
  return static_cast<CSoundProcessor*>(
    AfxBeginThread(RUNTIME_CLASS(CTrimLengthSoundProcessor), THREAD_PRIORITY_NORMAL));
}
