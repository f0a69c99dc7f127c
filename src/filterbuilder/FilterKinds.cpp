/*
 * Supplies the processing steps that can be placed in a filter graph. A step's settings sit in its
 * parameter block at fixed byte offsets: SetDefaults fills them, EditProperties moves them to a
 * property sheet and back on OK, and Process reads them to drive an engine from the input file to
 * the output file. AdjustFormat carries the sample format from step to step without touching
 * audio, and may refuse it. Process sets the progress owner first and answers 0 when done, with -1
 * used for a stop. FillHistoryItem encodes the settings and, in some kinds, figures left by the
 * last Process, so it belongs after the run.
 */
#include "filterbuilder/FilterKinds.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/DetFile.h"
#include "core/ProcessRunner.h"
#include "core/ReverseRange.h"
#include "core/ScaleRange.h"
#include "core/WaveFile.h"
#include "dialogs/conversions/CDFormatConversion.h"
#include "dialogs/conversions/ChannelConversion.h"
#include "dialogs/conversions/ConversionHistory.h"
#include "dialogs/filters/FilterRun.h"
#include "dialogs/conversions/ResampleHistoryItem.h"
#include "dialogs/restore/DeClickRun.h"
#include "dialogs/restore/DeHumRun.h"
#include "dsp/Resampler.h"
#include "filterbuilder/FBPropPages.h"
#include "filterbuilder/FBPropertyDlg.h"
#include "platform/afx/Archive.h"
#include "processors/NotcherSoundProcessor.h"
#include "restoration/DeHissEngineIO.h"
#include "restoration/DeHissParams.h"
#include "restoration/EngineRestoreIO.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintEstimate.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"

// Serialization identifies an object by its class name and schema number, so renaming a class here
// or changing the 1 affects filters that are already saved. The registration also supplies the
// runtime classes that the table below refers to.
IMPLEMENT_SERIAL(CFilterReverse, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterMaximize, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterLowPass, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterHighPass, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterBandStop, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterBandPass, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterNotch, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterDeClick, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterDeHiss, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterDeNoise, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CDeHumFilterItem, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterStereo, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterMono, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterResample, CFilterSingleIO, 1)
IMPLEMENT_SERIAL(CFilterCDFormat, CFilterSingleIO, 1)

enum { IDS_FILTER_FREQUENCY_TOO_HIGH = 5481, IDS_NO_NOISEPRINT = 5360 };

// Pairs the name of each kind with the runtime class that creates it. The array is static, so the
// pointer stays valid for the whole run and the caller must not free it; nCount is output only.
const FILTERKIND* GetFilterKinds(int& nCount)
{
  static const FILTERKIND kinds[] = {
    {"Reverse", RUNTIME_CLASS(CFilterReverse)},
    {"Maximize", RUNTIME_CLASS(CFilterMaximize)},
    {"LowPass Filter", RUNTIME_CLASS(CFilterLowPass)},
    {"HighPass Filter", RUNTIME_CLASS(CFilterHighPass)},
    {"BandStop Filter", RUNTIME_CLASS(CFilterBandStop)},
    {"BandPass Filter", RUNTIME_CLASS(CFilterBandPass)},
    {"Notch Filter", RUNTIME_CLASS(CFilterNotch)},
    {"DeClick", RUNTIME_CLASS(CFilterDeClick)},
    {"DeHiss", RUNTIME_CLASS(CFilterDeHiss)},
    {"DeNoise", RUNTIME_CLASS(CFilterDeNoise)},
    {"DeHum", RUNTIME_CLASS(CDeHumFilterItem)},
    {"Convert to stereo", RUNTIME_CLASS(CFilterStereo)},
    {"Convert to mono", RUNTIME_CLASS(CFilterMono)},
    {"Resample", RUNTIME_CLASS(CFilterResample)},
    {"CD Format", RUNTIME_CLASS(CFilterCDFormat)},
  };
  // The count follows the initialiser, so a new row needs no second change here. The 15 rows above
  // give 15.
  nCount = int(std::size(kinds));
  return kinds;
}

namespace {

// History records are plain bytes with fields at fixed offsets, so values go in by memcpy, which
// needs no alignment. Only the low 16 bits are kept: 40 stays 40, but 40000 would be stored as
// -25536.
void PutI16(void* p, int n)
{
  const SHORT v = SHORT(n);
  std::memcpy(p, &v, 2);
}
void PutI32(void* p, int n)
{
  std::memcpy(p, &n, 4);
}
void PutF32(void* p, float f)
{
  std::memcpy(p, &f, 4);
}

// The output starts empty with the input's header.
BOOL StartOutput(CWaveFile* pInput, CWaveFile* pOutput)
{
  CWaveHeader header;
  if (!pInput->GetHeader(header)) return FALSE;
  // The header is flushed at once because several steps then close the output and pass only its
  // name to an engine. The chain stops at the first call that fails.
  return pOutput->Empty() && pOutput->SetHeader(header) && pOutput->FlushHeader() > 0;
}

// The whole input into the output; 0 done.
int CopyWhole(CWaveFile* pInput, CWaveFile* pOutput)
{
  // Callers test only for non-zero, so a failed header and a failed copy both end their step in
  // the same way.
  if (!StartOutput(pInput, pOutput)) return 1;
  return CopySampleRangeWave(*pInput, *pOutput, 0, pInput->GetLength(), 0, FALSE, 0, 100, nullptr);
}

// Reverses a detection file in place.
BOOL ReverseDetectionFile(LPCSTR lpszPath)
{
  CDetFile file;
  if (!file.Open(lpszPath, DISKFILE_MODE_READWRITE)) return FALSE;
  const int nLength = file.GetLength();
  // The length is clamped because a negative one would turn into a huge size_t.
  std::vector<BYTE> flags(size_t(std::max(0, nLength)));
  BOOL bOk = file.Seek(0, FILE_BEGIN) >= 0 && file.Read(flags.data(), nLength) == nLength;
  std::reverse(flags.begin(), flags.end());
  // Reading left the file position at the end, so the write has to seek back first. Testing bOk
  // before that keeps a short read from being written over the marks.
  bOk = bOk && file.Seek(0, FILE_BEGIN) >= 0 && file.Write(flags.data(), nLength) == nLength;
  file.Close();
  return bOk;
}

}  // namespace

// Reverse ---------------------------------------------------------------------------------------------

int CFilterReverse::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  // The callbacks report to the owner set here, so this must come before the first of them.
  // Otherwise progress and stop requests would go to an owner set earlier, or to none.
  SetFilterStepOwner(pOwner);
  if (FilterProgressCallback(0.0)) return -1;
  if (CopyWhole(pInput, pOutput) != 0) return 1;
  const int nLength = pOutput->GetLength();
  // The reversal works in place on the copy, which leaves the input as it was. The end index is
  // inclusive: 1000 samples pass 0 and 999. With 0 or 1 sample there is nothing to swap, so the
  // call is skipped.
  if (nLength > 1 && !ReverseRangeInPlace(0, nLength - 1, pOutput, nullptr)) return 1;
  pOutput->FlushHeader();
  // The marks are tied to positions in the audio, so they have to be turned round with it. An
  // empty path means that the step has no detection file.
  if (!m_strDetectionPath.IsEmpty() && !ReverseDetectionFile(m_strDetectionPath)) return 1;
  return FilterProgressCallback(1.0) ? -1 : 0;
}

// Maximize --------------------------------------------------------------------------------------------

int CFilterMaximize::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  // Works in two passes: the peak search reports through the first-half callback and the scaling
  // through the second-half one, so that the two together make one run of the progress display.
  SetFilterStepOwner(pOwner);
  if (FilterProgressFirstHalf(0.0)) return -1;
  short nPeak = 0;
  if (!FindPeakInRange(0, pInput->GetLength(), pInput, nPeak)) return 1;
  // A magnitude of 32768 does not fit in a short, where it appears as -32768, so it is widened to
  // an int here.
  const int nMagnitude = nPeak == -32768 ? 32768 : nPeak;
  if (FilterProgressFirstHalf(1.0)) return -1;
  const BOOL b8Bit = pInput->Header().m_wBitsPerSample == 8;
  // Computes the gain that brings the peak to full scale. A 16-bit peak of 16384 gives 32767 /
  // 16384, about 2.0; an 8-bit peak of 100 gives 1.27. Silence gets 0, which avoids the division
  // by zero.
  const double dGain = nMagnitude > 0 ? (b8Bit ? 127.0 : 32767.0) / nMagnitude : 0.0;
  if (CopyWhole(pInput, pOutput) != 0) return 1;
  // The step only amplifies. Silence, or a peak already at full scale (32768 gives a gain just
  // below 1), leaves the output as a plain copy.
  if (nMagnitude > 0 && dGain > 1.0) {
    auto progress = [](double d, void*) -> BOOL { return FilterProgressSecondHalf(d) != 0; };
    if (!ScaleRangeInPlace(0, pOutput->GetLength(), pOutput, float(dGain), progress, nullptr)) return 1;
  }
  pOutput->FlushHeader();
  return 0;
}

// Frequency filters -----------------------------------------------------------------------------------

// A new step starts from the Toolbox filter's last used settings of its type.
void CFilterFrequencyStep::SetDefaults()
{
  // Clearing the block first leaves zeros in the bytes not set below. Three layouts share it. Type
  // 4: frequency at 0, bandwidth in Hz at 4, linear phase at 8. Band filters: lower frequency at
  // 0, higher at 4, attenuation choice at 8, linear phase at 12. The others: frequency at 0,
  // attenuation choice at 4, linear phase at 8. The other methods of this class rely on the same
  // offsets.
  CFilterItem::SetDefaults();
  const int nType = GetFilterType();
  if (nType == 4) {
    const NotchSettings& notch = LastNotchSettings();
    SetInt(0, int(notch.fFrequency));
    SetInt(4, int(notch.fBand));
    SetInt(8, notch.nLinearPhase);
    return;
  }
  const FilterSettings& last = LastFilterSettings(nType);
  // The block holds whole hertz, so the cast drops any fraction: 59.9 becomes 59.
  SetInt(0, int(last.fFrequency));
  if (IsBand()) {
    SetInt(4, int(last.fHigher));
    SetInt(8, last.nAttenuation);
    SetInt(12, last.nLinearPhase);
  } else {
    SetInt(4, last.nAttenuation);
    SetInt(8, last.nLinearPhase);
  }
}

// A frequency at or above half the rate cannot be filtered there.
BOOL CFilterFrequencyStep::AdjustFormat(CWaveHeader* pFormat, BOOL bAsk)
{
  const int nRate = int(pFormat->m_nSamplesPerSec);
  // Doubling the frequency avoids rounding an odd rate, and 2LL keeps the product from overflowing
  // an int. At 44100, 22049 passes (44098 < 44100) and 22050 is refused. A rate of zero or less
  // sets no limit.
  if (nRate <= 0 || 2LL * GetTopFrequency() < nRate) return TRUE;
  if (bAsk) {
    CString strText;
    strText.Format(LoadProgramString(IDS_FILTER_FREQUENCY_TOO_HIGH), (LPCSTR)GetName(), nRate / 2);
    ErrorBox(strText);
  }
  return FALSE;
}

// Encodes the settings and answers the record kind. For type 3 with a block of 500, 2000, 1, 1,
// the record gets 500.0 at byte 0, 2000.0 at 4, 40 at 8 and 1 at 12, and the answer is 7. The
// notch stores its bandwidth at byte 8, where the others keep the slope.
int CFilterFrequencyStep::FillHistoryItem(void* pRecord)
{
  BYTE* p = static_cast<BYTE*>(pRecord);
  static const int dbPerOctave[3] = {20, 40, 80};
  const int nType = GetFilterType();
  if (nType == 4) {
    PutF32(p, float(GetInt(0)));
    PutI16(p + 8, GetInt(4));
    PutI16(p + 12, GetInt(8));
    return 9;
  }
  const BOOL bBand = IsBand();
  const int nOption = GetInt(bBand ? 8 : 4);
  PutF32(p, float(GetInt(0)));
  if (bBand) PutF32(p + 4, float(GetInt(4)));
  // The block stores the slope as an index from 0 to 2 and the record stores its value; an index
  // outside that range is recorded as 20.
  PutI16(p + 8, nOption >= 0 && nOption < 3 ? dbPerOctave[nOption] : 20);
  PutI16(p + 12, GetInt(bBand ? 12 : 8));
  // Indexed by filter type. Entry 4 is not reached, because the notch has already returned 9
  // above.
  static const int kinds[6] = {0, 5, 6, 7, 9, 8};
  return kinds[nType];
}

// Takes one of two routes. The notch runs a sound processor that works from file names; the other
// types feed the open input through FilterFeedToSink into the open output.
int CFilterFrequencyStep::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  SetFilterStepOwner(pOwner);
  if (GetFilterType() == 4) {
    if (!StartOutput(pInput, pOutput)) return 1;
    // The names are read before the output is closed, and it is closed because the processor is
    // given files by name. StartOutput has already put the header on disk by then.
    const CString strInput = pInput->GetName(), strOutput = pOutput->GetName();
    pOutput->Close();
    CNotcherParams params;
    params.SetSingleNotch(float(GetInt(0)), float(GetInt(4)), GetInt(8));
    return RunProcessorFileToFile(StartFileNotcherProcessor(), &params, strInput, strOutput,
                                  FilterProgressCallback);
  }
  const BOOL bBand = IsBand();
  FilterSettings settings;
  settings.fFrequency = float(GetInt(0));
  settings.fHigher = bBand ? float(GetInt(4)) : 0.0f;
  settings.nAttenuation = GetInt(bBand ? 8 : 4);
  settings.nLinearPhase = GetInt(bBand ? 12 : 8);
  if (!StartOutput(pInput, pOutput)) return 1;
  // The routine answers -1 after a reported error and 1 when stopped.
  const int nResult = FilterFeedToSink(GetFilterType(), settings, pInput, pOutput, FilterProgressCallback);
  pOutput->FlushHeader();
  // Translates the routine's answers into those of a step: 0 stays 0, 1 (stopped) becomes -1 and
  // -1 (failed) becomes 1. The header is flushed before this in all three cases.
  return nResult == 0 ? 0 : nResult == 1 ? -1 : 1;
}

// DeClick ---------------------------------------------------------------------------------------------

void CFilterDeClick::SetDefaults()
{
  CFilterItem::SetDefaults();
  CMainFrame* pFrame = GetMainFrame();
  const CDeClickParams params = pFrame ? pFrame->GetDeClickParams() : CDeClickParams();
  // One float holds both the switch and the value: -1 means that the part is off, so the value it
  // had before is not kept in the step.
  SetFloat(0, params.m_bSmoothingOff ? -1.0f : params.m_fSmoothing);
  SetFloat(4, params.m_bDetectionOff ? -1.0f : params.m_fThreshold);
  SetFloat(8, params.m_bPostFilterOff ? -1.0f : params.m_fPostFilterThreshold);
  SetInt(12, params.m_bSpeechMusic ? 1 : 0);
  SetInt(16, params.m_nMaxAlarmLength);
}

namespace {

// Unpacks the block into engine parameters by splitting each float into a value and an off flag. A
// stored -1 at offset 0 gives a smoothing of 0 with m_bSmoothingOff set; 0.5 gives 0.5 with the
// flag clear. A stored 0 counts as on.
CDeClickParams MakeStepParams(const CFilterItem& item)
{
  CDeClickParams p;
  p.m_nInitialised = 1;
  p.m_bSpeechMusic = SHORT(item.GetInt(12) != 0);
  p.m_bRangeGiven = 0;
  p.m_bDetectAnew = 1;
  p.m_nReserved = 1;
  p.m_bSecondOutput = 0;
  p.m_bDetectionOff = SHORT(item.GetFloat(4) < 0);
  p.m_nLargeBlockMode = 0;
  p.m_fSmoothing = std::max(0.0f, item.GetFloat(0));
  p.m_fThreshold = std::max(0.0f, item.GetFloat(4));
  p.m_fPostFilterThreshold = std::max(0.0f, item.GetFloat(8));
  // These three have no slot in the block, so they are the same for each DeClick step and cannot
  // be changed on its property pages.
  p.m_fPostFilterStepDown = -0.005f;
  p.m_fPostFilterStepUp = 0.0005f;
  p.m_fPreEmphasis = 0.0f;
  p.m_bSmoothingOff = SHORT(item.GetFloat(0) < 0);
  p.m_bPostFilterOff = SHORT(item.GetFloat(8) < 0);
  p.m_nMaxAlarmLength = SHORT(item.GetInt(16));
  return p;
}

}  // namespace

// Puts the raw block floats back over the clamped ones, so that a part that is off reaches the
// record as a negative number and not as 0. The time ratio, intervention count and stereo flag are
// those of the last Process.
int CFilterDeClick::FillHistoryItem(void* pRecord)
{
  CDeClickParams params = MakeStepParams(*this);
  params.m_fSmoothing = GetFloat(0);
  params.m_fThreshold = GetFloat(4);
  params.m_fPostFilterThreshold = GetFloat(8);
  CDeClickResults results;
  results.m_fTimeRatio = m_fTimeRatio;
  results.m_nInterventions = m_nInterventions;
  MakeDeClickRecord(params, results, m_bStereo, static_cast<BYTE*>(pRecord));
  return 21;
}

int CFilterDeClick::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  SetFilterStepOwner(pOwner);
  CDeClickParams params = MakeStepParams(*this);
  CWaveHeader header;
  if (!pInput->GetHeader(header)) return 1;
  const CString strInput = pInput->GetName(), strOutput = pOutput->GetName();
  // The engine is given both files by name, so the output handle is released before it runs.
  pOutput->Close();
  CEngineRestoreIO io;
  // Progress can arrive by two ways: the IO object reports whole percents, scaled here so that 50
  // becomes 0.5, while the engine calls the same function with a fraction. Both pass back the stop
  // request.
  io.m_onPercent = [](int nPercent) { return FilterProgressCallback(nPercent / 100.0); };
  std::unique_ptr<CRestoreEngine> pEngine;
  if (header.m_nChannels == 2)
    pEngine = std::make_unique<CDeClickStereoEngine>();
  else
    pEngine = std::make_unique<CDeClickEngine>();
  pEngine->SetIO(&io);
  pEngine->SetProgressCallback(FilterProgressCallback);
  // Removes an earlier detection file, so that old marks cannot be taken for those of this run.
  if (!m_strDetectionPath.IsEmpty()) ::DeleteFileA(m_strDetectionPath);
  CDeClickResults results;
  const int nResult = pEngine->Run(&params, &results, strInput, strOutput, m_strDetectionPath);
  // These members are kept for FillHistoryItem and are set whatever the result was.
  m_fTimeRatio = results.m_fTimeRatio;
  m_nInterventions = results.m_nInterventions;
  m_bStereo = header.m_nChannels == 2;
  // An interrupted run can still answer RESTORE_DONE, so the flag has to be looked at too before
  // the step counts as finished.
  if (nResult == RESTORE_DONE && results.m_bInterrupted) return -1;
  return nResult;
}

// DeHiss and DeNoise ----------------------------------------------------------------------------------

namespace {

// Sets the block layout shared by DeHiss and DeNoise: weight at 0, weight choice at 4, smoothing
// at 8, carving at 12, frame size at 16, overlay at 20. FillNoiseRecord, RunDeHissEngine and
// EditNoiseProperties use the same offsets, so a change here must be made there too.
void NoiseDefaults(CFilterItem& item, const CNoiseReductionParams& params)
{
  item.SetFloat(0, params.m_fWeight);
  item.SetInt(4, 0);
  item.SetInt(8, params.m_nSmoothing);
  item.SetInt(12, params.m_nCarving);
  item.SetInt(16, params.m_nFrameSize);
  item.SetInt(20, params.m_nOverlay);
}

// The record is packed more tightly than the block: the four ints become shorts at bytes 4 to 11.
// Bytes 12 to 43 are left alone, since DeNoise puts the noiseprint name there, and the time ratio
// follows at 44.
void FillNoiseRecord(const CFilterItem& item, float fRatio, BYTE* p)
{
  PutF32(p, item.GetFloat(0));
  PutI16(p + 4, item.GetInt(8));
  PutI16(p + 6, item.GetInt(12));
  PutI16(p + 8, item.GetInt(16));
  PutI16(p + 10, item.GetInt(20));
  PutF32(p + 44, fRatio);
}

int RunDeHissEngine(const CFilterItem& item, CWaveFile* pInput, CWaveFile* pOutput, BOOL bDeNoise,
                    float* pRatio)
{
  CDeHissParams params;
  params.m_pSourceWindow = nullptr;
  params.m_hProgressParent = nullptr;
  // The input is passed as an open file and the output only by name, which is why the output is
  // closed before the run and the input is not.
  params.m_pSourceFile = pInput;
  params.m_pProgress = FilterProgressCallback;
  params.m_strOutput = pOutput->GetName();
  params.m_bTempOutput = FALSE;
  params.m_bWriteExisting = FALSE;
  params.m_nStart = 0;
  params.m_nEnd = pInput->GetLength();
  params.m_nSmoothing = item.GetInt(8);
  params.m_nFrameSize = item.GetInt(16);
  params.m_nOverlay = item.GetInt(20);
  params.m_nCarving = item.GetInt(12);
  params.m_nHissColour = 0;
  params.m_bDeNoise = bDeNoise;
  params.m_fStrength = item.GetFloat(0);
  params.m_nWeightChoice = item.GetInt(4);
  pOutput->Close();
  return RunDeHissFile(params, pRatio, bDeNoise ? &GetCurrentNoisePrint() : nullptr);
}

}  // namespace

void CFilterDeHiss::SetDefaults()
{
  CFilterItem::SetDefaults();
  CMainFrame* pFrame = GetMainFrame();
  NoiseDefaults(*this, pFrame ? pFrame->GetNoiseReductionParams() : CNoiseReductionParams::DeHissDefaults());
}

int CFilterDeHiss::FillHistoryItem(void* pRecord)
{
  FillNoiseRecord(*this, m_fTimeRatio, static_cast<BYTE*>(pRecord));
  return 3;
}

int CFilterDeHiss::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  SetFilterStepOwner(pOwner);
  return RunDeHissEngine(*this, pInput, pOutput, FALSE, &m_fTimeRatio);
}

void CFilterDeNoise::SetDefaults()
{
  CFilterItem::SetDefaults();
  CMainFrame* pFrame = GetMainFrame();
  NoiseDefaults(*this,
                pFrame ? pFrame->GetNoiseprintHolderRecord() : CNoiseReductionParams::DeNoiseDefaults());
}

// A noiseprint is there, or the built-in one is loaded in the format of the source (or first) wave
// window; with no window, 5360.
BOOL CFilterDeNoise::Prepare()
{
  CNoisePrint& print = GetCurrentNoisePrint();
  // A print with at least one set is used as it stands, so the built-in one does not replace a
  // print that is already loaded.
  if (print.m_nSets > 0) return TRUE;
  CMainFrame* pFrame = GetMainFrame();
  CWaveWnd* pWnd = pFrame ? pFrame->GetSourceWnd() : nullptr;
  if (!pWnd && pFrame) pWnd = dynamic_cast<CWaveWnd*>(pFrame->FindFirstWaveWnd());
  if (!pWnd) {
    ErrorBoxId(IDS_NO_NOISEPRINT);
    return FALSE;
  }
  WAVEFORMATEX format = {};
  pWnd->GetWaveFile().GetFormat(format);
  if (!print.LoadDefault(format)) return FALSE;
  print.StoreSettings();
  return TRUE;
}

BOOL CFilterDeNoise::AdjustFormat(CWaveHeader*, BOOL bAsk)
{
  // The format passes through unchanged. The noiseprint is looked for only when messages are
  // allowed, because Prepare may show an error or load a print; a silent check accepts the step.
  return bAsk ? Prepare() : TRUE;
}

int CFilterDeNoise::FillHistoryItem(void* pRecord)
{
  BYTE* p = static_cast<BYTE*>(pRecord);
  FillNoiseRecord(*this, m_fTimeRatio, p);
  // The name may take bytes 12 to 43, just below the time ratio at 44. A name of 40 characters is
  // cut to 31 and its closing zero lands on byte 43.
  const int nLength = std::min(31, m_strNoisePrint.GetLength());
  std::memcpy(p + 12, (LPCSTR)m_strNoisePrint, size_t(nLength));
  p[12 + nLength] = 0;
  return 2;
}

int CFilterDeNoise::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  SetFilterStepOwner(pOwner);
  const int nResult = RunDeHissEngine(*this, pInput, pOutput, TRUE, &m_fTimeRatio);
  // Taken right after the run, so that the history names the print in use then, even if another is
  // loaded before the record is written.
  m_strNoisePrint = CurrentNoisePrintName();
  return nResult;
}

// DeHum -----------------------------------------------------------------------------------------------

CString CDeHumFilterItem::GetName() const
{
  const CString strName = LoadProgramString(5405);
  return strName.IsEmpty() ? CString("DeHum") : strName;
}

// The settings exist twice: m_params is what the run uses, and the block is what gets copied and
// stored. StoreSettings has to follow a change to m_params, or copies of the step would miss it.
void CDeHumFilterItem::SetDefaults()
{
  CFilterItem::SetDefaults();
  m_params = CNotcherParams();
  StoreSettings();
}

// Block: int multiplicity, double frequency, double bandwidth, int block length, int linear phase,
// int harmonic set (36 bytes).
void CDeHumFilterItem::StoreSettings()
{
  SetInt(0, m_params.m_nMultiplicity);
  // The doubles lie at offsets 4 and 12, which are not multiples of 8, so they are moved by memcpy
  // and not through a double pointer.
  std::memcpy(m_block + 4, &m_params.m_dFrequency, 8);
  std::memcpy(m_block + 12, &m_params.m_dBandwidth, 8);
  SetInt(20, m_params.m_nBlockLength);
  SetInt(24, m_params.m_nLinearPhase);
  SetInt(28, m_params.m_nHarmonicSet);
  SetInt(32, 0);
}

void CDeHumFilterItem::LoadSettings()
{
  // A block of 36 zero bytes counts as holding no settings, and the step then keeps the defaults
  // set just below.
  BOOL bZero = TRUE;
  for (int i = 0; i < 36; ++i) bZero = bZero && m_block[i] == 0;
  m_params = CNotcherParams();
  if (bZero) return;
  // The values are read into a local object and taken over together or not at all, so one bad
  // field leaves the complete defaults in place and not a mixture.
  CNotcherParams params;
  params.m_nMultiplicity = GetInt(0);
  std::memcpy(&params.m_dFrequency, m_block + 4, 8);
  std::memcpy(&params.m_dBandwidth, m_block + 12, 8);
  params.m_nBlockLength = GetInt(20);
  params.m_nLinearPhase = GetInt(24) != 0;
  params.m_nHarmonicSet = GetInt(28);
  // A frequency of 50 with bandwidth 5, multiplicity 10 and harmonic set 1 is accepted; a
  // bandwidth of 100 is refused, as that limit is exclusive. The frequency has no upper limit
  // here, so isfinite is what keeps out infinity.
  const BOOL bValid = params.m_nMultiplicity >= 1 && params.m_nMultiplicity <= 100 &&
                      std::isfinite(params.m_dFrequency) && params.m_dFrequency >= 10.0 &&
                      std::isfinite(params.m_dBandwidth) && params.m_dBandwidth >= 1.0 &&
                      params.m_dBandwidth < 100.0 && params.m_nHarmonicSet >= 0 && params.m_nHarmonicSet <= 2;
  if (bValid) m_params = params;
}

// The base copies the parameter block but knows nothing of m_params, so the parameters are rebuilt
// from the copied bytes.
void CDeHumFilterItem::CopyFrom(const CFilterItem& other)
{
  CFilterItem::CopyFrom(other);
  LoadSettings();
}

// The order matters: the block must be up to date before the base writes it, and can be unpacked
// only after the base has read it.
void CDeHumFilterItem::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) StoreSettings();
  CFilterItem::Serialize(ar);
  if (ar.IsLoading()) LoadSettings();
}

BOOL CDeHumFilterItem::AdjustFormat(CWaveHeader* pFormat, BOOL bAsk)
{
  const int nRate = int(pFormat->m_nSamplesPerSec);
  // The same half-rate limit as for the frequency filters, computed in double because this
  // frequency may have a fraction. At a rate of 44100, 22050.0 is refused.
  if (nRate <= 0 || 2.0 * m_params.m_dFrequency < nRate) return TRUE;
  if (bAsk) {
    CString strText;
    strText.Format(LoadProgramString(IDS_FILTER_FREQUENCY_TOO_HIGH), (LPCSTR)GetName(), nRate / 2);
    ErrorBox(strText);
  }
  return FALSE;
}

// The DeHum command's record.
int CDeHumFilterItem::FillHistoryItem(void* pRecord)
{
  MakeDeHumRecord(m_params, static_cast<BYTE*>(pRecord));
  return 22;
}

int CDeHumFilterItem::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  SetFilterStepOwner(pOwner);
  if (!StartOutput(pInput, pOutput)) return 1;
  const CString strInput = pInput->GetName(), strOutput = pOutput->GetName();
  pOutput->Close();
  // The same passes as the DeHum command over a whole file.
  CSoundProcessor* pProcessor = StartFileNotcherProcessor();
  if (!pProcessor) return 1;
  CProcessRunner runner(pProcessor);
  return RunDeHumPasses(runner, m_params, strInput, strOutput, FALSE, FilterProgressCallback) == 0 ? 0 : 1;
}

// Stereo and mono -------------------------------------------------------------------------------------

void CFilterStereo::SetDefaults()
{
  CFilterItem::SetDefaults();
  SetInt(0, RecordOf<STEREORECORD>(StereoDefaults()).nInversion);
}

BOOL CFilterStereo::AdjustFormat(CWaveHeader* pFormat, BOOL)
{
  pFormat->m_nChannels = 2;
  // The frame size must be set before the byte rate that is derived from it. For 16 bits it is 16
  // / 8 * 2 = 4 bytes, which at 44100 makes 176400 bytes a second.
  pFormat->m_nBlockAlign = WORD(pFormat->m_wBitsPerSample / 8 * 2);
  pFormat->m_nAvgBytesPerSec = pFormat->m_nSamplesPerSec * pFormat->m_nBlockAlign;
  return TRUE;
}

int CFilterStereo::FillHistoryItem(void* pRecord)
{
  PutI32(pRecord, GetInt(0));
  return 18;
}

namespace {

// The conversions answer 0 done, 1 cancelled, -1 failed; a step answers -1 for a stop.
int StepResult(int nConversion)
{
  return nConversion == 0 ? 0 : nConversion == 1 ? -1 : 1;
}

// The detection file's marks through one of the channel conversions' mark operations.
BOOL ConvertDetectionFile(LPCSTR lpszPath, int nLevel, BOOL bMerge)
{
  // The mark operations read one file and write another, so the marks are copied aside and the
  // original path is created anew as the destination.
  const CString strCopy = CDiskFile::MakeTempFileName("det");
  if (!::CopyFileA(lpszPath, strCopy, FALSE)) {
    ::DeleteFileA(strCopy);
    return FALSE;
  }
  ::DeleteFileA(lpszPath);
  // Stays at -1 when either file cannot be opened, so that this counts as a failure too.
  int nResult = -1;
  {
    // The inner block ends the life of both file objects before the temporary copy is deleted;
    // Windows normally refuses to delete a file that is still open.
    CDetFile source, destination;
    if (source.Open(strCopy, DISKFILE_MODE_READ) &&
        destination.Open(lpszPath, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE))
      nResult = bMerge ? MergeDetectionBits(source, destination, nLevel, nullptr)
                       : MarkDetectionBits(source, destination, nullptr);
  }
  ::DeleteFileA(strCopy);
  return nResult == 0;
}

}  // namespace

int CFilterStereo::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  SetFilterStepOwner(pOwner);
  const int nResult =
    StepResult(ConvertToStereo(*pInput, *pOutput, GetInt(0), 0, -1, FilterProgressCallback, nullptr));
  // The marks are converted only after the audio has succeeded, so a stopped or failed conversion
  // leaves the detection file as it was. The level of 0 has no effect here, because
  // MarkDetectionBits takes none.
  if (nResult == 0 && !m_strDetectionPath.IsEmpty() && !ConvertDetectionFile(m_strDetectionPath, 0, FALSE))
    return 1;
  return nResult;
}

void CFilterMono::SetDefaults()
{
  CFilterItem::SetDefaults();
  const MONORECORD mono = RecordOf<MONORECORD>(MonoDefaults());
  SetInt(0, mono.nBalance);
  SetInt(4, mono.bInvertLeft);
  SetInt(8, mono.bInvertRight);
}

BOOL CFilterMono::AdjustFormat(CWaveHeader* pFormat, BOOL)
{
  pFormat->m_nChannels = 1;
  // One channel makes the frame a single sample: 2 bytes at 16 bits, or 88200 bytes a second at
  // 44100.
  pFormat->m_nBlockAlign = WORD(pFormat->m_wBitsPerSample / 8);
  pFormat->m_nAvgBytesPerSec = pFormat->m_nSamplesPerSec * pFormat->m_nBlockAlign;
  return TRUE;
}

int CFilterMono::FillHistoryItem(void* pRecord)
{
  PutI32(pRecord, GetInt(0));
  return 19;
}

int CFilterMono::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  SetFilterStepOwner(pOwner);
  const int nResult = StepResult(ConvertToMono(*pInput, *pOutput, GetInt(0), GetInt(4), GetInt(8), 0, -1,
                                               FilterProgressCallback, nullptr));
  // The balance that mixed the channels is also given to the merging of their marks, and again
  // only once the audio has been converted.
  if (nResult == 0 && !m_strDetectionPath.IsEmpty() &&
      !ConvertDetectionFile(m_strDetectionPath, GetInt(0), TRUE))
    return 1;
  return nResult;
}

// Resample and CD format ------------------------------------------------------------------------------

void CFilterResample::SetDefaults()
{
  CFilterItem::SetDefaults();
  // Quality lies at offset 0 and the destination rate at 4; the record in FillHistoryItem has them
  // the other way round.
  SetInt(0, g_resampleSettings.GetQuality());
  SetInt(4, g_resampleSettings.GetDestinationRate());
}

BOOL CFilterResample::AdjustFormat(CWaveHeader* pFormat, BOOL)
{
  pFormat->m_nSamplesPerSec = DWORD(GetInt(4));
  // Only the rate changes, so the existing frame size still holds: 4 bytes at 48000 make 192000
  // bytes a second.
  pFormat->m_nAvgBytesPerSec = pFormat->m_nSamplesPerSec * pFormat->m_nBlockAlign;
  return TRUE;
}

int CFilterResample::FillHistoryItem(void* pRecord)
{
  BYTE* p = static_cast<BYTE*>(pRecord);
  PutI32(p, GetInt(4));
  PutI32(p + 4, GetInt(0));
  // The rate before resampling is not a setting; it is noted by Process and is right only after a
  // run.
  PutI32(p + 8, m_nInputRate);
  PutI32(p + 12, 0);
  return 15;
}

int CFilterResample::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  SetFilterStepOwner(pOwner);
  // Noted before the conversion, since the output carries the new rate and the history needs the
  // old one.
  m_nInputRate = int(pInput->Header().m_nSamplesPerSec);
  const int nResult = ResampleFile(pInput, pOutput, GetInt(4), GetInt(0), FilterProgressCallback, -1);
  pOutput->FlushHeader();
  if (nResult == RESAMPLE_STOPPED) return -1;
  return nResult;
}

void CFilterCDFormat::SetDefaults()
{
  CFilterItem::SetDefaults();
  const CDFORMATRECORD cd = RecordOf<CDFORMATRECORD>(CDFormatDefaults());
  SetInt(0, cd.nQuality);
  SetInt(4, cd.nInversion);
}

BOOL CFilterCDFormat::AdjustFormat(CWaveHeader* pFormat, BOOL)
{
  // The output format is fixed whatever comes in: 2 channels of 2 bytes make a frame of 4, and
  // 44100 * 4 = 176400 bytes a second.
  pFormat->m_nSamplesPerSec = 44100;
  pFormat->m_nChannels = 2;
  pFormat->m_wBitsPerSample = 16;
  pFormat->m_nBlockAlign = 4;
  pFormat->m_nAvgBytesPerSec = 176400;
  return TRUE;
}

int CFilterCDFormat::FillHistoryItem(void* pRecord)
{
  BYTE* p = static_cast<BYTE*>(pRecord);
  // The record starts with the inversion and then has the quality, the reverse of their order in
  // the block.
  PutI32(p, GetInt(4));
  PutI32(p + 4, GetInt(0));
  return 20;
}

int CFilterCDFormat::Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner* pOwner)
{
  SetFilterStepOwner(pOwner);
  const int nResult =
    ConvertToCDFormat(*pInput, *pOutput, GetInt(0), GetInt(4), -1, -1, FilterProgressCallback, nullptr);
  pOutput->FlushHeader();
  return nResult == 0 ? 0 : nResult == 1 ? -1 : 1;
}

// Property sheets -------------------------------------------------------------------------------------

int CFilterFrequencyStep::EditProperties(CWnd* pParent)
{
  std::unique_ptr<CFBPropPageFrequency> pPage;
  switch (GetFilterType()) {
    case 1:
      pPage = std::make_unique<CFBPropPageLowPass>();
      break;
    case 2:
      pPage = std::make_unique<CFBPropPageHighPass>();
      break;
    case 3:
      pPage = std::make_unique<CFBPropPageBandPass>();
      break;
    case 5:
      pPage = std::make_unique<CFBPropPageBandStop>();
      break;
    default:
      // Type 4, the notch, is handled here.
      pPage = std::make_unique<CFBPropPageNotch>();
  }
  const BOOL bBand = IsBand();
  const int nType = GetFilterType();
  pPage->m_nFrequency = GetInt(0);
  if (bBand) pPage->m_nHigher = GetInt(4);
  // The notch block keeps its bandwidth in Hz while the page works with the index of a choice, so
  // the value is converted here and back again on OK. The other types store the index itself.
  pPage->m_nOption = nType == 4 ? NotchBandIndex(GetInt(4)) : GetInt(bBand ? 8 : 4);
  pPage->m_bLinearPhase = GetInt(bBand ? 12 : 8);
  // The sheet is given a plain pointer to the page. Being declared after pPage, it is destroyed
  // first, so the page outlives it.
  CFBPropertyDlg sheet("Properties", pParent);
  sheet.AddPage(pPage.get());
  const int nResult = int(sheet.DoModal());
  if (nResult == IDOK) {
    SetInt(0, pPage->m_nFrequency);
    if (bBand) SetInt(4, pPage->m_nHigher);
    if (nType == 4)
      SetInt(4, NotchBandHz(pPage->m_nOption));
    else
      SetInt(bBand ? 8 : 4, pPage->m_nOption);
    SetInt(bBand ? 12 : 8, pPage->m_bLinearPhase);
  }
  return nResult;
}

int CFilterDeClick::EditProperties(CWnd* pParent)
{
  CFBPropPageDeClick page;
  CFBPropPageClick2 mode;
  // The page order differs from the block order: factor 1 is the post-filter threshold at offset 8
  // and factor 2 the detection threshold at 4. The same crossing has to be kept when the values
  // are written back.
  page.m_fFactor[0] = GetFloat(0);
  page.m_fFactor[1] = GetFloat(8);
  page.m_fFactor[2] = GetFloat(4);
  page.m_nAlarmLength = GetInt(16);
  mode.m_nMode = GetInt(12) != 0;
  CFBPropertyDlg sheet("Properties", pParent);
  sheet.AddPage(&page);
  sheet.AddPage(&mode);
  const int nResult = int(sheet.DoModal());
  if (nResult == IDOK) {
    SetFloat(0, page.m_fFactor[0]);
    SetFloat(8, page.m_fFactor[1]);
    SetFloat(4, page.m_fFactor[2]);
    SetInt(16, page.m_nAlarmLength);
    SetInt(12, mode.m_nMode);
  }
  return nResult;
}

namespace {

// Serves both noise steps. The values go back to the block only on OK, so cancelling leaves the
// step unchanged.
int EditNoiseProperties(CFilterItem& item, CWnd* pParent, BOOL bDeNoise)
{
  CFBPropPageDeHiss page(bDeNoise);
  CFBPropPageNoisePrint print;
  page.m_fGain = item.GetFloat(0);
  page.m_nPreset = item.GetInt(4);
  page.m_nSmoothing = item.GetInt(8);
  page.m_nCarving = item.GetInt(12);
  page.m_nFrameSize = item.GetInt(16);
  page.m_nOverlay = item.GetInt(20);
  CFBPropertyDlg sheet("Properties", pParent);
  sheet.AddPage(&page);
  // Only DeNoise works with a noiseprint, so only it gets the second page. Nothing from that page
  // goes into the block, as the print is shared and not a setting of the step.
  if (bDeNoise) sheet.AddPage(&print);
  const int nResult = int(sheet.DoModal());
  if (nResult == IDOK) {
    item.SetFloat(0, page.m_fGain);
    item.SetInt(4, page.m_nPreset);
    item.SetInt(8, page.m_nSmoothing);
    item.SetInt(12, page.m_nCarving);
    item.SetInt(16, page.m_nFrameSize);
    item.SetInt(20, page.m_nOverlay);
  }
  return nResult;
}

}  // namespace

int CFilterDeHiss::EditProperties(CWnd* pParent)
{
  return EditNoiseProperties(*this, pParent, FALSE);
}

int CFilterDeNoise::EditProperties(CWnd* pParent)
{
  return EditNoiseProperties(*this, pParent, TRUE);
}

int CDeHumFilterItem::EditProperties(CWnd* pParent)
{
  CFBPropPageDeHum page;
  // The page edits its own copy, so a cancelled sheet leaves m_params alone.
  page.m_params = m_params;
  CFBPropertyDlg sheet("Properties", pParent);
  sheet.AddPage(&page);
  const int nResult = int(sheet.DoModal());
  if (nResult == IDOK) {
    m_params = page.m_params;
    // Brings the block into line with the new parameters; CopyFrom rebuilds a copy from the block
    // and would otherwise see the old ones.
    StoreSettings();
  }
  return nResult;
}

namespace {

// A page field and the offset of its int in the parameter block.
struct PAGEFIELD {
  // Points into the caller's page object, which must stay alive until EditIntPage returns, because
  // the fields are read again after the sheet closes.
  int* pField;
  int nOffset;
};

// The fields from the block, the page alone in the property sheet, and on OK the fields back.
int EditIntPage(CFilterItem& item, CWnd* pParent, CPropertyPage& page,
                std::initializer_list<PAGEFIELD> fields)
{
  // Must come before the sheet is shown, so that the page opens with the step's values. For
  // Resample, a block of 2 and 48000 puts 2 in m_nOrder and 48000 in m_nRate.
  for (const PAGEFIELD& f : fields) *f.pField = item.GetInt(f.nOffset);
  CFBPropertyDlg sheet("Properties", pParent);
  sheet.AddPage(&page);
  const int nResult = int(sheet.DoModal());
  if (nResult == IDOK)
    for (const PAGEFIELD& f : fields) item.SetInt(f.nOffset, *f.pField);
  return nResult;
}

}  // namespace

int CFilterStereo::EditProperties(CWnd* pParent)
{
  CFBPropPageStereo page;
  return EditIntPage(*this, pParent, page, {{&page.m_nInversion, 0}});
}

int CFilterMono::EditProperties(CWnd* pParent)
{
  CFBPropPageMono page;
  // The offsets have to match those that SetDefaults fills and Process reads: balance, invert
  // left, invert right.
  return EditIntPage(*this, pParent, page,
                     {{&page.m_nBalance, 0}, {&page.m_bInvertLeft, 4}, {&page.m_bInvertRight, 8}});
}

int CFilterResample::EditProperties(CWnd* pParent)
{
  CFBPropPageResample page;
  return EditIntPage(*this, pParent, page, {{&page.m_nOrder, 0}, {&page.m_nRate, 4}});
}

int CFilterCDFormat::EditProperties(CWnd* pParent)
{
  CFBPropPageCDFormat page;
  // As in Resample, the page's order field is the quality at offset 0; the inversion follows at 4.
  return EditIntPage(*this, pParent, page, {{&page.m_nOrder, 0}, {&page.m_nInversion, 4}});
}
