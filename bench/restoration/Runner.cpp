// runner INPUT.wav OUTPUT.wav: DeClick of a wave file with the default
// parameters, the detection file beside the output (its extension "DET").
// Prints the interventions, the times and the peak memory.

#include "core/WaveFile.h"
#include "restoration/EngineRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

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
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash))
        return strOutput + ".DET";
    return strOutput.substr(0, nDot) + ".DET";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: runner INPUT.wav OUTPUT.wav\n");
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
    if (header.m_nChannels == 1)
        engine.reset(new CDeClickEngine);
    else if (header.m_nChannels == 2)
        engine.reset(new CDeClickStereoEngine);
    else {
        std::fprintf(stderr, "runner: %d channels; mono and stereo files only\n", header.m_nChannels);
        return 1;
    }
    CConsoleRestoreIO io;
    engine->SetIO(&io);
    engine->SetProgressCallback([](double) { return 0; });  // no progress window, no report box
    CDeClickParams params;
    CDeClickResults results;
    const std::clock_t c0 = std::clock();
    const auto t0 = std::chrono::steady_clock::now();
    const int nResult = engine->Run(&params, &results, strInput.c_str(), strOutput.c_str(), strDetection.c_str());
    const double cpu = (double)(std::clock() - c0) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double seconds = header.m_nBlockAlign && header.m_nSamplesPerSec
                               ? (double)header.m_dwDataSize / header.m_nBlockAlign / header.m_nSamplesPerSec
                               : 0.0;
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("result %d, interventions %ld, audio %.1f s, cpu %.3f s, wall %.3f s, %.0f s of audio per cpu second, "
                "peak memory %ld KB, detection file %s\n",
        nResult, (long)results.m_nInterventions, seconds, cpu, wall, cpu > 0 ? seconds / cpu : 0.0,
        (long)usage.ru_maxrss, strDetection.c_str());
    return nResult == RESTORE_DONE ? 0 : 1;
}
