/*
 * Turns an audio setting text into a backend and keeps the one in use for the process. One parser
 * serves both the check and the creation, so they accept the same texts. The shared pointer is
 * created on first request and is read and replaced under one mutex.
 */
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

namespace {

enum class AudioKind { unknown, sdl, null, file };

struct AudioSetting {
  AudioKind kind = AudioKind::unknown;
  AudioPace pace = AudioPace::realTime;
  std::string szOut, szIn;
};

AudioSetting ParseAudioSetting(const std::string& szSetting)
{
  AudioSetting s;
  if (szSetting.empty() || szSetting == "sdl") {
    s.kind = AudioKind::sdl;
  } else if (szSetting == "null" || szSetting == "null:fast") {
    s.kind = AudioKind::null;
    s.pace = szSetting == "null" ? AudioPace::realTime : AudioPace::fast;
  } else if (szSetting.rfind("file:", 0) == 0) {
    // "file:fast:a.wav,b.wav" becomes "fast:a.wav,b.wav" here, then "a.wav,b.wav", and splits into
    // output a.wav and input b.wav. The first comma splits, so an output path cannot contain one.
    std::string szPaths = szSetting.substr(5);
    if (szPaths.rfind("fast:", 0) == 0) {
      s.pace = AudioPace::fast;
      szPaths = szPaths.substr(5);
    }
    size_t nComma = szPaths.find(',');
    if (nComma != std::string::npos) {
      s.szIn = szPaths.substr(nComma + 1);
      szPaths.resize(nComma);
    }
    s.szOut = szPaths;
    // Without an output path, as in "file:" or "file:,b.wav", the kind stays unknown and the
    // setting is rejected.
    if (!s.szOut.empty()) s.kind = AudioKind::file;
  }
  return s;
}

std::string UnknownAudioText(const std::string& szSetting)
{
  return "unknown audio \"" + szSetting + "\" (use sdl, null, null:fast or file:[fast:]OUT.wav[,IN.wav])";
}

}  // namespace

BOOL OrvaCheckAudioSetting(LPCSTR pszSetting, std::string* pError)
{
  std::string szSetting = pszSetting ? pszSetting : "";
  if (ParseAudioSetting(szSetting).kind != AudioKind::unknown) return TRUE;
  if (pError) *pError = UnknownAudioText(szSetting);
  return FALSE;
}

std::shared_ptr<CAudioBackend> OrvaCreateAudioBackend(LPCSTR pszSetting)
{
  std::string szSetting = pszSetting ? pszSetting : "";
  AudioSetting s = ParseAudioSetting(szSetting);
  switch (s.kind) {
    case AudioKind::null:
      return std::make_shared<CNullAudio>(s.pace);
    case AudioKind::file:
      return std::make_shared<CFileAudio>(s.szOut, s.szIn, s.pace);
    case AudioKind::unknown:
      // Leaves the switch instead of failing, so a mistyped setting still gives the caller a
      // backend.
      fprintf(stderr, "orva: %s; using sdl\n", UnknownAudioText(szSetting).c_str());
      break;
    case AudioKind::sdl:
      break;
  }
  return CreateSdlOrNull();
}

std::shared_ptr<CAudioBackend> OrvaGetAudioBackend()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  // Created under the lock, so that two threads asking first share one backend. The mutex is not
  // recursive: creating a backend must not call back into this function or the setter.
  if (!g_pBackend) g_pBackend = OrvaCreateAudioBackend(getenv("ORVA_AUDIO"));
  return g_pBackend;
}

void OrvaSetAudioBackend(std::shared_ptr<CAudioBackend> pBackend)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  // Setting null makes the next request create a backend from ORVA_AUDIO again.
  g_pBackend = std::move(pBackend);
}
