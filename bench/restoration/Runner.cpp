// runner INPUT.wav OUTPUT.wav [options]: DeClick of a wave file, the
// detection file beside the output (its extension "DET"). Prints the
// interventions, the times and the peak memory.
//
// Options set the fields of the parameter record (engine defaults otherwise):
//   --first-start          the record the program makes at its first start (as the first option)
//   --speech-music N       pulse mode (0 or 1)
//   --detection-off N      --second-output N
//   --smoothing F          --smoothing-off N
//   --threshold F          outlier threshold in deviations
//   --postfilter F         post-filter threshold (0 or less: off)
//   --postfilter-off N     --pf-down F   --pf-up F
//   --preemphasis F        --max-alarm N
//   --range START END      frames to restore in place
//   --retouch-runs N LEN   ReTouch instead of DeClick (mono): N runs of LEN samples, evenly
//                          spaced, marked by hand (0x02) in the detection file beforehand

#include "core/WaveFile.h"
#include "restoration/EngineRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>
#include <cstdlib>

namespace {

// Messages on the terminal instead of message boxes.
class CConsoleRestoreIO : public CEngineRestoreIO {
 public:
  void ErrorMessage(UINT, const char* pszText) override { std::fprintf(stderr, "runner: %s\n", pszText); }
  void InfoMessage(const char* pszText) override { std::printf("%s\n", pszText); }
};

std::string DetectionName(const std::string& strOutput)
{
  const size_t nSlash = strOutput.find_last_of('/');
  const size_t nDot = strOutput.find_last_of('.');
  if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash)) return strOutput + ".DET";
  return strOutput.substr(0, nDot) + ".DET";
}

}  // namespace

int main(int argc, char** argv)
{
  CDeClickParams params;
  int nMarkedRuns = 0, nMarkedLength = 0;
  for (int i = 3; i < argc; i++) {
    const std::string opt = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    auto take = [&](auto& field) {
      if (!v) return false;
      field = (std::remove_reference_t<decltype(field)>)std::atof(v);
      i++;
      return true;
    };
    bool ok = true;
    if (opt == "--first-start")
      params = FirstStartDeClickParams();
    else if (opt == "--speech-music")
      ok = take(params.m_bSpeechMusic);
    else if (opt == "--detection-off")
      ok = take(params.m_bDetectionOff);
    else if (opt == "--second-output")
      ok = take(params.m_bSecondOutput);
    else if (opt == "--smoothing")
      ok = take(params.m_fSmoothing);
    else if (opt == "--smoothing-off")
      ok = take(params.m_bSmoothingOff);
    else if (opt == "--threshold")
      ok = take(params.m_fThreshold);
    else if (opt == "--postfilter")
      ok = take(params.m_fPostFilterThreshold);
    else if (opt == "--postfilter-off")
      ok = take(params.m_bPostFilterOff);
    else if (opt == "--pf-down")
      ok = take(params.m_fPostFilterStepDown);
    else if (opt == "--pf-up")
      ok = take(params.m_fPostFilterStepUp);
    else if (opt == "--preemphasis")
      ok = take(params.m_fPreEmphasis);
    else if (opt == "--max-alarm")
      ok = take(params.m_nMaxAlarmLength);
    else if (opt == "--range" && i + 2 < argc) {
      params.m_bRangeGiven = 1;
      params.m_nRangeStart = std::atol(argv[++i]);
      params.m_nRangeEnd = std::atol(argv[++i]);
    } else if (opt == "--retouch-runs" && i + 2 < argc) {
      nMarkedRuns = std::atoi(argv[++i]);
      nMarkedLength = std::atoi(argv[++i]);
      ok = nMarkedRuns > 0 && nMarkedLength > 0;
    } else
      ok = false;
    if (!ok) {
      std::fprintf(stderr, "runner: unknown or incomplete option %s\n", opt.c_str());
      return 2;
    }
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: runner INPUT.wav OUTPUT.wav [options]\n");
    return 2;
  }
  const std::string strInput = argv[1], strOutput = argv[2], strDetection = DetectionName(strOutput);
  g_bShowFileErrors = FALSE;
  CWaveHeader header;
  if (!ReadWaveFileHeader(strInput.c_str(), header)) {
    std::fprintf(stderr, "runner: %s is not a readable wave file\n", strInput.c_str());
    return 1;
  }
  g_bShowFileErrors = TRUE;
  std::unique_ptr<CRestoreEngine> engine;
  std::vector<CRestoreCore*> cores;
  // A detection file left by an earlier run of another input is not this run's.
  std::remove(strDetection.c_str());
  if (nMarkedRuns > 0) {
    if (header.m_nChannels != 1) {
      std::fprintf(stderr, "runner: --retouch-runs takes a mono file\n");
      return 1;
    }
    const LONG nFrames = header.m_nBlockAlign ? (LONG)(header.m_dwDataSize / header.m_nBlockAlign) : 0;
    const LONG nStep = nFrames / (nMarkedRuns + 1);
    if (nStep <= nMarkedLength) {
      std::fprintf(stderr, "runner: %d runs of %d samples do not fit\n", nMarkedRuns, nMarkedLength);
      return 1;
    }
    std::vector<BYTE> marks(nFrames, 0);
    for (int k = 1; k <= nMarkedRuns; k++) std::fill_n(marks.begin() + k * nStep, nMarkedLength, BYTE(0x02));
    CDetFile det;
    if (!det.Open(strDetection.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE) ||
        det.Write(marks.data(), (int)marks.size()) != (int)marks.size()) {
      std::fprintf(stderr, "runner: cannot write %s\n", strDetection.c_str());
      return 1;
    }
    det.Close();
    params.m_bDetectAnew = 0;
  }
  if (nMarkedRuns > 0) {
    CReTouchEngine* pMono = new CReTouchEngine;
    cores.push_back(&pMono->GetCore());
    engine.reset(pMono);
  } else if (header.m_nChannels == 1) {
    CDeClickEngine* pMono = new CDeClickEngine;
    cores.push_back(&pMono->GetCore());
    engine.reset(pMono);
  } else if (header.m_nChannels == 2) {
    CDeClickStereoEngine* pPair = new CDeClickStereoEngine;
    for (int c = 0; c < 2; c++) cores.push_back(&pPair->GetChannel(c)->GetCore());
    engine.reset(pPair);
  } else {
    std::fprintf(stderr, "runner: %d channels; mono and stereo files only\n", header.m_nChannels);
    return 1;
  }
  CConsoleRestoreIO io;
  engine->SetIO(&io);
  engine->SetProgressCallback([](double) { return 0; });  // no progress window, no report box
  CDeClickResults results;
  const std::clock_t c0 = std::clock();
  const auto t0 = std::chrono::steady_clock::now();
  const int nResult =
    engine->Run(&params, &results, strInput.c_str(), strOutput.c_str(), strDetection.c_str());
  const double cpu = (double)(std::clock() - c0) / CLOCKS_PER_SEC;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double seconds = header.m_nBlockAlign && header.m_nSamplesPerSec
                           ? (double)header.m_dwDataSize / header.m_nBlockAlign / header.m_nSamplesPerSec
                           : 0.0;
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  long nBounded = 0, nLong = 0, nKept = 0, nRunFills = 0;
  for (CRestoreCore* pCore : cores) {
    nRunFills += pCore->m_nRunFills;
    nBounded += pCore->m_nBoundedFills;
    nLong += pCore->m_nLongAlarms;
    nKept += pCore->m_nKeptAlarms;
  }
  std::printf(
    "result %d, interventions %ld, bounded fills %ld, run fills %ld, alarms of maximum length %ld, kept %ld, "
    "audio %.1f s, "
    "cpu %.3f "
    "s, wall %.3f s, %.0f s of audio per cpu second, "
    "peak memory %ld KB, detection file %s\n",
    nResult, (long)results.m_nInterventions, nBounded, nRunFills, nLong, nKept, seconds, cpu, wall,
    cpu > 0 ? seconds / cpu : 0.0, (long)usage.ru_maxrss, strDetection.c_str());
  return nResult == RESTORE_DONE ? 0 : 1;
}
