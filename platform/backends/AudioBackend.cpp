#include "platform/backends/AudioBackend.h"

#include "platform/backends/FileAudio.h"
#include "platform/backends/NullAudio.h"
#include "platform/backends/SdlAudio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
std::mutex g_mutex;
std::shared_ptr<CAudioBackend> g_pBackend;

std::shared_ptr<CAudioBackend> CreateSdlOrNull()
{
  std::string szWhy;
  if (auto pSdl = CSdlAudio::Create(szWhy)) return pSdl;
  fprintf(stderr, "orva: no sound device (%s); using the null audio device\n", szWhy.c_str());
  return std::make_shared<CNullAudio>();
}
}  // namespace

std::shared_ptr<CAudioBackend> OrvaCreateAudioBackend(LPCSTR pszSetting)
{
  std::string szSetting = pszSetting ? pszSetting : "";
  if (szSetting.empty() || szSetting == "sdl") return CreateSdlOrNull();
  if (szSetting == "null") return std::make_shared<CNullAudio>(AudioPace::realTime);
  if (szSetting == "null:fast") return std::make_shared<CNullAudio>(AudioPace::fast);
  if (szSetting.rfind("file:", 0) == 0) {
    std::string szPaths = szSetting.substr(5);
    AudioPace pace = AudioPace::realTime;
    if (szPaths.rfind("fast:", 0) == 0) {
      pace = AudioPace::fast;
      szPaths = szPaths.substr(5);
    }
    std::string szIn;
    size_t nComma = szPaths.find(',');
    if (nComma != std::string::npos) {
      szIn = szPaths.substr(nComma + 1);
      szPaths.resize(nComma);
    }
    if (!szPaths.empty()) return std::make_shared<CFileAudio>(szPaths, szIn, pace);
  }
  fprintf(stderr, "orva: ORVA_AUDIO=%s is not sdl, null[:fast] or file:[fast:]OUT.wav[,IN.wav]; using sdl\n",
          szSetting.c_str());
  return CreateSdlOrNull();
}

std::shared_ptr<CAudioBackend> OrvaGetAudioBackend()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_pBackend) g_pBackend = OrvaCreateAudioBackend(getenv("ORVA_AUDIO"));
  return g_pBackend;
}

void OrvaSetAudioBackend(std::shared_ptr<CAudioBackend> pBackend)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  g_pBackend = std::move(pBackend);
}
