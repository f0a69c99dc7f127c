/*
 * Plays and records through SDL's callback-driven audio devices. Create starts the audio subsystem
 * and hands out a backend only if a playback device opens; the backend's destructor shuts the
 * subsystem down again. Open builds a CSdlStream whose device is paused at first. Once started,
 * SDL calls Callback on its own thread, and buffers go to the client while m_bRunning is set, a
 * flag that Start and Stop change under the device lock.
 */
#include "platform/backends/SdlAudio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The sound libraries under SDL print their own complaints when no card is there; the caller says
// what matters in one line instead.
class CQuietStderr {
 public:
  CQuietStderr()
  {
    // Text still buffered must go out before descriptor 2 is redirected, or it would be lost.
    fflush(stderr);
    m_fdSaved = dup(2);
    int fdNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only when the old descriptor could be saved, so the destructor can undo it.
    // Descriptor 2 belongs to the whole process, so other threads are silenced meanwhile too.
    if (m_fdSaved >= 0 && fdNull >= 0) dup2(fdNull, 2);
    if (fdNull >= 0) close(fdNull);
  }
  ~CQuietStderr()
  {
    if (m_fdSaved >= 0) {
      dup2(m_fdSaved, 2);
      close(m_fdSaved);
    }
  }

 private:
  int m_fdSaved;
};

class CSdlStream : public CAudioStream {
 public:
  CSdlStream(CAudioBackend::Direction dir, const WAVEFORMATEX& fmt, CAudioStreamClient* pClient)
      : m_dir(dir), m_nBlockAlign(fmt.nBlockAlign), m_pClient(pClient)
  {
  }
  ~CSdlStream() override
  {
    // m_dev is 0 when Open failed or was not called.
    if (m_dev) {
      Stop();
      SDL_CloseAudioDevice(m_dev);
    }
  }

  CAudioBackend::Result Open(const char* pszName, const WAVEFORMATEX& fmt)
  {
    SDL_AudioSpec want{}, have{};
    want.freq = int(fmt.nSamplesPerSec);
    want.format = fmt.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = Uint8(fmt.nChannels);
    // Counted in frames: 1024 at 44100 Hz and 512 at 22050 Hz both last about 23 ms.
    want.samples = fmt.nSamplesPerSec >= 32000 ? 1024 : 512;
    want.callback = &CSdlStream::Callback;
    want.userdata = this;
    m_silence = fmt.wBitsPerSample == 8 ? 0x80 : 0;
    // The final 0 allows no deviation from want, so Callback sees the client's format whatever the
    // card uses.
    m_dev = SDL_OpenAudioDevice(pszName, m_dir == CAudioBackend::record, &want, &have, 0);
    return m_dev ? CAudioBackend::ok : CAudioBackend::failed;
  }

  void Start() override
  {
    // The flag goes up before the device is unpaused, so the first callback already reaches the
    // client.
    SDL_LockAudioDevice(m_dev);
    m_bRunning = true;
    SDL_UnlockAudioDevice(m_dev);
    SDL_PauseAudioDevice(m_dev, 0);
  }

  // The callback runs under the device's lock; once the flag is down under that lock, the client is
  // not called again.
  void Stop() override
  {
    SDL_PauseAudioDevice(m_dev, 1);
    SDL_LockAudioDevice(m_dev);
    m_bRunning = false;
    SDL_UnlockAudioDevice(m_dev);
  }

 private:
  static void SDLCALL Callback(void* pUser, Uint8* pData, int nLen)
  {
    auto* pThis = static_cast<CSdlStream*>(pUser);
    DWORD nBytes = DWORD(nLen);
    if (pThis->m_dir == CAudioBackend::play) {
      DWORD nGot = pThis->m_bRunning ? pThis->m_pClient->OnAudioPlay(pData, nBytes) : 0;
      // Whatever the client leaves unfilled becomes silence: 1000 bytes out of 4096 leave 3096 to
      // fill.
      if (nGot < nBytes) memset(pData + nGot, pThis->m_silence, nBytes - nGot);
    } else if (pThis->m_bRunning) {
      nBytes -= nBytes % pThis->m_nBlockAlign;
      if (nBytes) pThis->m_pClient->OnAudioRecord(pData, nBytes);
    }
  }

  const CAudioBackend::Direction m_dir;
  const WORD m_nBlockAlign;
  CAudioStreamClient* const m_pClient;
  SDL_AudioDeviceID m_dev = 0;
  BYTE m_silence = 0;
  bool m_bRunning = false;
};

}  // namespace

std::shared_ptr<CSdlAudio> CSdlAudio::Create(std::string& szWhy)
{
  // Declared first and so destroyed last: when the test opening fails, pAudio shuts the subsystem
  // down while stderr is still redirected.
  CQuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    szWhy = SDL_GetError();
    return nullptr;
  }
  std::shared_ptr<CSdlAudio> pAudio(new CSdlAudio);
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!dev) {
    szWhy = SDL_GetError();
    return nullptr;  // the destructor quits the subsystem
  }
  SDL_CloseAudioDevice(dev);
  return pAudio;
}

CSdlAudio::~CSdlAudio()
{
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int CSdlAudio::GetDeviceCount(Direction dir)
{
  int n = SDL_GetNumAudioDevices(dir == record);
  // Some drivers cannot list their devices; their default device still opens (for playback that was
  // checked when the backend was made).
  if (n < 0 || (n == 0 && dir == play)) return 1;
  return n;
}

std::string CSdlAudio::GetDeviceName(Direction dir, int nDevice)
{
  const char* psz = nDevice >= 0 ? SDL_GetAudioDeviceName(nDevice, dir == record) : nullptr;
  return psz ? psz : "Default sound device";
}

CAudioBackend::Result CSdlAudio::Open(Direction dir, int nDevice, const WAVEFORMATEX& fmt,
                                      CAudioStreamClient* pClient, std::unique_ptr<CAudioStream>& pStream)
{
  std::string szName;
  if (nDevice >= 0) {
    const char* psz = SDL_GetAudioDeviceName(nDevice, dir == record);
    if (psz) szName = psz;
  }
  auto pSdl = std::make_unique<CSdlStream>(dir, fmt, pClient);
  // A null name asks SDL for its default device; that covers a negative index as well as an index
  // SDL has no name for.
  Result result = pSdl->Open(szName.empty() ? nullptr : szName.c_str(), fmt);
  if (result != ok) return result;
  pStream = std::move(pSdl);
  return ok;
}
