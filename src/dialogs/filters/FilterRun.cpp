#include "dialogs/filters/FilterRun.h"

#include "core/EdgeExtension.h"
#include "core/ProcessRunner.h"
#include "core/WaveFile.h"
#include "dialogs/ProcessingChoices.h"
#include "dsp/BlockHelpers.h"
#include "dsp/Denormals.h"
#include "dsp/FilterEngine.h"
#include "platform/base/TemporaryChange.h"
#include "processors/FilterParams.h"
#include "processors/FilterSoundProcessor.h"
#include "shell/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePump.h"
#include "ui/ProgressDlg.h"
#include "fileui/FileCopies.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

const int kBlock = 8192;
// Frames read before a selection and after it (linear phase) so that the filter has settled.
const int kRunIn = 100;
enum { kDiskFullId = 5017, kOutOfMemoryId = 5281 };

FILTERBLOCK MakeBlock(int nType, const FilterSettings& s)
{
  FILTERBLOCK block = {};
  if (CFilterParams::IsBandKind(nType)) {
    block.band.fLower = s.fFrequency;
    block.band.fUpper = s.fHigher;
    block.band.nOption = s.nAttenuation;
    block.band.nLinearPhase = s.nLinearPhase;
  } else {
    block.single.fCutoff = s.fFrequency;
    block.single.nOption = s.nAttenuation;
    block.single.nLinearPhase = s.nLinearPhase;
  }
  return block;
}

// Designs the engine afresh (its state cleared) for one pass over the format.
BOOL StartEngine(CFilterEngine& engine, int nType, const FilterSettings& s, const WAVEFORMATEX& format)
{
  engine.SetKind(nType);
  engine.SetOrder(CFilterEngine::PassOrder(s.nAttenuation, s.nLinearPhase != 0));
  const FILTERBLOCK block = MakeBlock(nType, s);
  return engine.Start(&block, format);
}

// The two blocks of a run and the engine.
struct FilterBlocks {
  CFilterEngine engine;
  std::vector<BYTE> in, out;
  WAVEFORMATEX format = {};
  int nFrameBytes = 1;

  // FALSE after "Out of memory.".
  BOOL Start(int nType, const FilterSettings& s, const WAVEFORMATEX& fmt)
  {
    format = fmt;
    nFrameBytes = std::max<int>(1, fmt.nBlockAlign);
    try {
      in.assign(size_t(kBlock) * nFrameBytes, 0);
      out.assign(size_t(kBlock) * nFrameBytes, 0);
    } catch (const std::bad_alloc&) {
      ErrorBoxId(kOutOfMemoryId);
      return FALSE;
    }
    if (!StartEngine(engine, nType, s, fmt)) {
      ErrorBoxId(kOutOfMemoryId);
      return FALSE;
    }
    return TRUE;
  }
  BOOL Restart(int nType, const FilterSettings& s) { return StartEngine(engine, nType, s, format); }

  // A filter decaying into silence would otherwise crawl through subnormal values.
  void Filter(int nFrames)
  {
    CDenormalGuard denormals;
    engine.ProcessFrames(in.data(), out.data(), nFrames);
  }

  // Forwards: nCount frames from the input's position into the output at its position, the first
  // nSkip filtered frames left out. After each block pfnStep gets the frames done; TRUE stops.
  // 0 done, 1 stopped (the frames done in *pDone), -1 after a reported error.
  template <class TStep>
  int Forward(CWaveFile& input, int nCount, int nSkip, CWaveFile& output, TStep step, int* pDone = nullptr)
  {
    int nDone = 0;
    while (nDone < nCount) {
      const int n = std::min(kBlock, nCount - nDone);
      if (input.Read(in.data(), n) != n) {
        ErrorBoxId(kDiskFullId);
        return -1;
      }
      Filter(n);
      const int nFrom = std::min(n, nSkip);
      nSkip -= nFrom;
      if (n > nFrom && !WriteTellingOnce(output, out.data() + size_t(nFrom) * nFrameBytes, n - nFrom))
        return -1;
      nDone += n;
      if (pDone) *pDone = nDone;
      if (step(nDone)) return 1;
    }
    return 0;
  }

  // Forwards over nCount frames in memory, appended to the output at its position. FALSE after a
  // reported error.
  BOOL ForwardFrames(const BYTE* pFrames, int nCount, CWaveFile& output)
  {
    for (int nDone = 0; nDone < nCount;) {
      const int n = std::min(kBlock, nCount - nDone);
      std::copy_n(pFrames + size_t(nDone) * nFrameBytes, size_t(n) * nFrameBytes, in.data());
      Filter(n);
      if (!WriteTellingOnce(output, out.data(), n)) return FALSE;
      nDone += n;
    }
    return TRUE;
  }

  // Backwards in time over frames 0..nCount-1 of the input, block by block from the end, each
  // filtered block's frames nKeepFirst..nKeepEnd-1 written at nOutputStart plus their place after
  // nKeepFirst. After each block pfnStep gets the frames done. As Forward.
  template <class TStep>
  int Backward(CWaveFile& input, int nCount, int nKeepFirst, int nKeepEnd, CWaveFile& output,
               int nOutputStart, TStep step)
  {
    const BOOL b16Bit = format.wBitsPerSample != 8;
    const BOOL bMono = format.nChannels != 2;
    for (int nEnd = nCount; nEnd > 0;) {
      const int nStart = (nEnd - 1) / kBlock * kBlock;
      const int n = nEnd - nStart;
      if (input.Seek(nStart, 0) < 0 || input.Read(in.data(), n) != n) {
        ErrorBoxId(kDiskFullId);
        return -1;
      }
      ReverseBlock(in.data(), WORD(n), b16Bit, bMono);
      Filter(n);
      ReverseBlock(out.data(), WORD(n), b16Bit, bMono);
      const int nFrom = std::max(nStart, nKeepFirst), nTo = std::min(nEnd, nKeepEnd);
      if (nTo > nFrom) {
        if (output.Seek(nOutputStart + nFrom - nKeepFirst, 0) < 0) {
          WriteFailureBoxId(kDiskFullId, output.GetShownName());
          return -1;
        }
        if (!WriteTellingOnce(output, out.data() + size_t(nFrom - nStart) * nFrameBytes, nTo - nFrom))
          return -1;
      }
      nEnd = nStart;
      if (step(nCount - nEnd)) return 1;
    }
    return 0;
  }
};

// The source continued by nExtension predicted frames before its first frame (bAfter FALSE) or
// after its last, as stored. Empty after a reported error.
std::vector<BYTE> SourceExtension(CWaveFile& source, int nTotal, const WAVEFORMATEX& format, EdgeSide side,
                                  int nExtension)
{
  const int nFrameBytes = std::max<int>(1, format.nBlockAlign);
  const int nFit = std::min(nTotal, 2048);
  std::vector<BYTE> edge(size_t(nFit) * nFrameBytes), extension(size_t(nExtension) * nFrameBytes);
  if (source.Seek(side == EdgeSide::before ? 0 : nTotal - nFit, 0) < 0 ||
      source.Read(edge.data(), nFit) != nFit) {
    ErrorBoxId(kDiskFullId);
    return {};
  }
  ExtendEdge(edge.data(), nFit, std::max<int>(format.nChannels, 1), format.wBitsPerSample == 8 ? 8 : 16, side,
             nExtension, extension.data());
  return extension;
}

// A result that could not be made or opened: the file layer has named it and said why, unless it
// was told to keep quiet.
void TellNotMade(LPCSTR lpszOutput)
{
  if (!g_bShowFileErrors) WriteFailureBoxId(kDiskFullId, lpszOutput);
}

void FinishOutput(CWaveFile& file)
{
  if (!file.IsOpened()) return;
  file.GetLength();
  file.FlushHeader();
}

}  // namespace

FilterSettings& LastFilterSettings(int nType)
{
  FilterSettings(&s_settings)[4] = ProcessingChoices().filters;
  switch (nType) {
    case FILTER_HIGHPASS:
      return s_settings[1];
    case FILTER_BANDPASS:
      return s_settings[2];
    case FILTER_BANDSTOP:
      return s_settings[3];
    default:
      return s_settings[0];
  }
}

NotchSettings& LastNotchSettings()
{
  return ProcessingChoices().notch;
}

int AttenuationOfIndex(int nIndex)
{
  return nIndex == 1 ? 40 : nIndex == 2 ? 80 : 20;
}

int FilterFeedToSink(int nType, const FilterSettings& settings, CWaveFile* pSource, CWaveFile* pDestination,
                     const std::function<int(double)>& progress)
{
  if (!pSource || !pDestination) return -1;
  WAVEFORMATEX format = {};
  pSource->GetFormat(format);
  const BOOL bConvert = pSource->SetConvert8Bit(FALSE);
  pDestination->SetConvert8Bit(FALSE);
  const BOOL bLinear = settings.nLinearPhase != 0;
  const int nTotal = pSource->GetLength();
  const int nOutputStart = std::max(0, pDestination->GetPosition());
  int nResult = 0;
  int nLastAnswer = 0;
  auto ask = [&](double dFraction) {
    nLastAnswer = progress ? progress(dFraction) : 0;
    return nLastAnswer != 0;
  };
  auto blocks = std::make_unique<FilterBlocks>();
  CWaveFile temp;
  if (!blocks->Start(nType, settings, format)) {
    nResult = -1;
  } else if (nTotal > 0 && pSource->Seek(0, 0) >= 0) {
    if (bLinear) {
      if (temp.OpenTemp()) {
        temp.SetDeleteOnClose(TRUE);
        temp.SetConvert8Bit(FALSE);
        temp.SetHeader(pSource->Header());
      } else {
        WriteFailureBoxId(kDiskFullId);
        nResult = -1;
      }
    }
    // With linear phase the source is continued at both ends (EdgeExtension.h): the forward pass
    // runs over the extension before it, the backward pass over the one after it, so that both
    // have settled at the source's ends; only the source's own frames are written.
    const int nExtension = bLinear ? EdgeExtensionFrames(format.nSamplesPerSec) : 0;
    std::vector<BYTE> before, after;
    if (nResult == 0 && bLinear) {
      before = SourceExtension(*pSource, nTotal, format, EdgeSide::before, nExtension);
      after = SourceExtension(*pSource, nTotal, format, EdgeSide::after, nExtension);
      if (before.empty() || after.empty() || pSource->Seek(0, 0) < 0 ||
          !blocks->ForwardFrames(before.data(), nExtension, temp))
        nResult = -1;
    }
    int nDone = 0;
    if (nResult == 0) {
      // Forwards; a linear-phase run that is stopped here goes back over what it has done.
      nResult = blocks->Forward(
        *pSource, nTotal, 0, bLinear ? temp : *pDestination, [&](int n) { return ask(double(n) / nTotal); },
        &nDone);
      if (bLinear && nResult == 1) nResult = 0;
    }
    // Stopped, the run ends where it has read to and is continued from there.
    if (bLinear && nResult == 0 && nDone > 0 && nDone < nTotal) {
      after = SourceExtension(*pSource, nDone, format, EdgeSide::after, nExtension);
      if (after.empty()) nResult = -1;
    }
    const int nAfter = bLinear && nDone > 0 ? nExtension : 0;
    if (bLinear && nResult == 0 && nAfter > 0 && !blocks->ForwardFrames(after.data(), nAfter, temp))
      nResult = -1;
    if (bLinear && nResult == 0 && blocks->Restart(nType, settings)) {
      const int nCount = nExtension + nDone + nAfter;
      nResult = blocks->Backward(
        temp, nCount, nExtension, nExtension + nDone, *pDestination, nOutputStart,
        [&](int n) { return ask(double(std::clamp(nCount - nExtension - n, 0, nDone)) / nTotal); });
      if (nResult == 0 && nLastAnswer) nResult = 1;
    }
    if (!bLinear && nResult == 0 && nLastAnswer) nResult = 1;
  }
  FinishOutput(*pDestination);
  if (temp.IsOpened()) temp.Close();
  pSource->SetConvert8Bit(bConvert);
  return nResult;
}

BOOL MayWriteOverWhenDone(LPCSTR lpszOutput)
{
  TemporaryChange<BOOL> quiet(g_bShowFileErrors, FALSE);
  CWaveFile output;
  const BOOL bMay =
    output.Open(lpszOutput, DISKFILE_MODE_READWRITE) && output.IsHeaderValid() && output.GetLength() > 0;
  if (output.IsOpened()) output.Close();
  return bMay;
}

CRunResult ApplyFilterToWindow(CWaveWnd* pWnd, int nType, const FilterSettings& settings, int nFirst,
                               int nLast, LPCSTR lpszOutput)
{
  if (!pWnd || !lpszOutput) return CRunResult(CRunResult::failed);
  const BOOL bCommand = nFirst < 0;
  if (bCommand) LastFilterSettings(nType) = settings;
  const CString strSource = pWnd->GetPathName();
  const BOOL bLinear = settings.nLinearPhase != 0;

  // The window's file stays as the window uses it: the run reads through its own object.
  CWaveFile source;
  if (!source.Open(strSource, 0) || !source.IsHeaderValid())
    return CRunResult(CRunResult::failed, kDiskFullId);
  source.SetConvert8Bit(FALSE);
  const int nLength = source.GetLength();
  WAVEFORMATEX format = {};
  source.GetFormat(format);

  // Frames first..end are written; reading starts at nRead and, with linear phase, runs on to nReadEnd.
  BOOL bSelection = FALSE;
  int nStart = 0, nEnd = nLength - 1, nRead = 0, nReadEnd = nLength - 1;
  if (!bCommand) {
    nStart = nRead = nFirst;
    nEnd = nReadEnd = std::min(nLast, nLength - 1);
  } else if (pWnd->HasBlock()) {
    LONG a = 0, e = 0;
    pWnd->GetBlock(a, e);
    bSelection = TRUE;
    nStart = int(a);
    nEnd = std::min<int>(int(e), nLength - 1);
    nRead = std::max(0, nStart - kRunIn);
    nReadEnd = bLinear ? std::min(nEnd + kRunIn, nLength - 1) : nEnd;
    // The output is a copy of the source unless it already matches it; without one nothing is run.
    if (!ConfirmOutputFileFormat(lpszOutput, source)) return CRunResult(CRunResult::failed);
  }

  CRunResult::EOutcome outcome = CRunResult::done;
  if (bLinear && nReadEnd >= nRead) {
    // Two passes of the filter processor through the runner; a selection's frames go back to their
    // own place in the copy, the run-in and run-out left out. A whole output without frames starts as
    // an empty wave file of the source's format (a name reserved for a temporary file is an empty
    // file); one with frames keeps them until the result is complete, so that a stop leaves it as it
    // was.
    if (!bSelection && !MayWriteOverWhenDone(lpszOutput)) {
      CWaveFile output;
      const BOOL bMade = output.Open(lpszOutput, 0x1002) && output.SetHeader(source.Header());
      if (output.IsOpened()) output.Close();
      if (!bMade) {
        TellNotMade(lpszOutput);
        return CRunResult(CRunResult::failed);
      }
    }
    source.Close();
    CFilterParams params;
    params.m_nKind = nType;
    params.m_block = MakeBlock(nType, settings);
    params.AdjustForLinearPhase();
    CSoundProcessor* pProcessor = StartFilterProcessor();
    if (!pProcessor) return CRunResult(CRunResult::failed, kOutOfMemoryId);
    pProcessor->SetParameters(&params);
    CProcessRunner runner(pProcessor);
    runner.m_pTitle = pWnd;
    runner.m_nFirst = nRead;
    runner.m_nEnd = nReadEnd + 1;
    // Stopped in its forward pass, a whole-file run keeps the beginning done, in linear phase.
    runner.m_bBackOverDone = bCommand && !bSelection;
    if (bSelection) {
      runner.m_nStartFrame = nRead;
      runner.m_bWindow = TRUE;
      runner.m_nWindowFirst = nStart;
      runner.m_nWindowEnd = nEnd + 1;
    }
    const int nResult = runner.RunTwoPass(strSource, lpszOutput, TRUE, nullptr, FALSE);
    runner.TerminateProcessor();
    if (nResult != 0 && !runner.m_bCancelled)
      outcome = CRunResult::failed;
    else if (nResult != 0)
      outcome = bCommand && runner.m_twoPassStop == CProcessRunner::ETwoPassStop::keptDestination
                  ? CRunResult::unchanged
                  : CRunResult::cancelled;
  } else {
    CWaveFile output;
    BOOL bOpened = bSelection ? output.Open(lpszOutput, 2) && output.IsHeaderValid()
                              : output.Open(lpszOutput, 0x1002) && output.SetHeader(source.Header());
    auto blocks = std::make_unique<FilterBlocks>();
    if (!bOpened) {
      TellNotMade(lpszOutput);
      outcome = CRunResult::failed;
    } else if (!blocks->Start(nType, settings, format)) {
      outcome = CRunResult::failed;
    } else {
      output.SetConvert8Bit(FALSE);
      const int nCount = nReadEnd - nRead + 1;
      if (nCount > 0 && (source.Seek(nRead, 0) < 0 || output.Seek(bSelection ? nStart : 0, 0) < 0)) {
        WriteFailureBoxId(kDiskFullId);
        outcome = CRunResult::failed;
      } else if (nCount > 0) {
        std::unique_ptr<CProgressDlg> pProgress(new CProgressDlg(pWnd));
        PumpMessages();
        const int nResult = blocks->Forward(source, nCount, nStart - nRead, output, [&](int nDone) {
          return pProgress->SetPercent(int(nDone * 100.0 / nCount), TRUE);
        });
        pProgress->Close();
        if (nResult != 0) outcome = nResult > 0 ? CRunResult::cancelled : CRunResult::failed;
      }
    }
    FinishOutput(output);
    if (output.IsOpened()) output.Close();
    source.Close();
  }
  // The failures have said why.
  const CRunResult run(outcome);
  if (bCommand) run.Show(lpszOutput, EChartKind::wave);
  return run;
}
