/*
 * Turns the C-style wave calls into calls on CWaveDevice objects, which are kept in a table by
 * handle. Opening checks the request, enters a new device under a fresh number and then opens it
 * on the current audio backend; later calls look the handle up and forward to the device, and a
 * successful close removes the entry. Output and input share this code and differ by a bInput
 * flag, which must match the device found. g_mutex guards the table and the handle counter and is
 * released before any device method that may run callbacks.
 */
#include "platform/mm/WaveApi.h"

#include "platform/mm/WaveDevice.h"

#include <cstring>
#include <map>

namespace {

// Open devices by handle. Handles are numbers that are never given twice, so a stale handle is
// refused instead of reaching another device.
std::mutex g_mutex;
std::map<uintptr_t, std::shared_ptr<CWaveDevice>> g_devices;
// Starts above 0, so no handle equals the null one stored for a failed opening.
uintptr_t g_nNextHandle = 0x1000;

// The shared pointer keeps the device alive through the caller's work even if another thread
// closes it meanwhile. An output handle given to an input call yields nullptr, as an unknown one
// does.
std::shared_ptr<CWaveDevice> FindDevice(HANDLE h, bool bInput)
{
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_devices.find(uintptr_t(h));
  if (it == g_devices.end() || it->second->IsInput() != bInput) return nullptr;
  return it->second;
}

// nBlockAlign must agree with the other fields because the device divides data into frames by it:
// 16-bit stereo needs 2 * 16 / 8 = 4. nAvgBytesPerSec is not checked, since OpenDevice computes it
// anew.
bool IsPlayableFormat(const WAVEFORMATEX& fmt)
{
  return fmt.wFormatTag == WAVE_FORMAT_PCM && (fmt.nChannels == 1 || fmt.nChannels == 2) &&
         (fmt.wBitsPerSample == 8 || fmt.wBitsPerSample == 16) && fmt.nSamplesPerSec >= 4000 &&
         fmt.nSamplesPerSec <= 96000 && fmt.nBlockAlign == fmt.nChannels * fmt.wBitsPerSample / 8;
}

// The caller's handle variable, HWAVEOUT* or HWAVEIN*.
void SetHandle(bool bInput, void* phDevice, HANDLE h)
{
  if (bInput)
    *static_cast<HWAVEIN*>(phDevice) = HWAVEIN(h);
  else
    *static_cast<HWAVEOUT*>(phDevice) = HWAVEOUT(h);
}

// phDevice may be null only for WAVE_FORMAT_QUERY, which passes the same checks but stops before a
// device is made. With several mistakes in one call, the order of the checks decides which error
// is returned.
MMRESULT OpenDevice(bool bInput, void* phDevice, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen)
{
  // A failed opening leaves no handle behind; a query leaves the variable alone.
  if (phDevice && !(fdwOpen & WAVE_FORMAT_QUERY)) SetHandle(bInput, phDevice, nullptr);
  if (fdwOpen &
      ~DWORD(CALLBACK_TYPEMASK | WAVE_FORMAT_QUERY | WAVE_ALLOWSYNC | WAVE_MAPPED | WAVE_FORMAT_DIRECT))
    return MMSYSERR_INVALFLAG;
  switch (fdwOpen & CALLBACK_TYPEMASK) {
    case CALLBACK_NULL:
      break;
    case CALLBACK_FUNCTION:
      if (!dwCallback) return MMSYSERR_INVALPARAM;
      break;
    case CALLBACK_WINDOW:
    case CALLBACK_THREAD:
      if (!dwCallback) return MMSYSERR_INVALPARAM;
      break;
    case CALLBACK_EVENT:
      return MMSYSERR_NOTSUPPORTED;
    default:
      return MMSYSERR_INVALFLAG;
  }
  if (!pwfx) return MMSYSERR_INVALPARAM;
  std::shared_ptr<CAudioBackend> pBackend = OrvaGetAudioBackend();
  const auto dir = bInput ? CAudioBackend::record : CAudioBackend::play;
  int nCount = pBackend->GetDeviceCount(dir);
  if (nCount <= 0) return MMSYSERR_NODRIVER;
  // WAVE_MAPPER is the largest UINT and would fail the range test, so it is let through first. The
  // device receives it as -1.
  if (uDeviceID != WAVE_MAPPER && uDeviceID >= UINT(nCount)) return MMSYSERR_BADDEVICEID;
  if (!IsPlayableFormat(*pwfx)) return WAVERR_BADFORMAT;
  if (fdwOpen & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!phDevice) return MMSYSERR_INVALPARAM;

  // Works on a copy, so the caller's structure stays as it was. At 44100 Hz with 4-byte frames the
  // rate becomes 176400 bytes per second.
  WAVEFORMATEX fmt = *pwfx;
  fmt.nAvgBytesPerSec = fmt.nSamplesPerSec * fmt.nBlockAlign;
  fmt.cbSize = 0;
  auto pDevice = std::make_shared<CWaveDevice>(bInput, fmt, fdwOpen, dwCallback, dwInstance);
  HANDLE h;
  {
    // The entry must exist before Open, because the open callback runs during Open and may already
    // use the handle. The lock ends here since such a call takes g_mutex again in FindDevice.
    std::lock_guard<std::mutex> lock(g_mutex);
    h = HANDLE(g_nNextHandle++);
    g_devices[uintptr_t(h)] = pDevice;
  }
  // The caller may meet its handle in the open message already.
  SetHandle(bInput, phDevice, h);
  MMRESULT mmr = pDevice->Open(pBackend, uDeviceID == WAVE_MAPPER ? -1 : int(uDeviceID), h);
  if (mmr != MMSYSERR_NOERROR) {
    SetHandle(bInput, phDevice, nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_devices.erase(uintptr_t(h));
  }
  return mmr;
}

// Close runs without g_mutex because it waits for callbacks that may look up handles themselves.
// When it refuses, for example with WAVERR_STILLPLAYING, the entry stays and the handle remains
// usable.
MMRESULT CloseDevice(HANDLE h, bool bInput)
{
  auto pDevice = FindDevice(h, bInput);
  if (!pDevice) return MMSYSERR_INVALHANDLE;
  MMRESULT mmr = pDevice->Close();
  if (mmr == MMSYSERR_NOERROR) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_devices.erase(uintptr_t(h));
  }
  return mmr;
}

// Serves WAVEOUTCAPSA and WAVEINCAPSA alike, since both have the fields set here; the other fields
// stay zero.
template <typename CAPS>
MMRESULT GetCaps(bool bInput, UINT_PTR uDeviceID, CAPS* pCaps, UINT cbCaps)
{
  if (!pCaps) return MMSYSERR_INVALPARAM;
  std::shared_ptr<CAudioBackend> pBackend = OrvaGetAudioBackend();
  const auto dir = bInput ? CAudioBackend::record : CAudioBackend::play;
  int nCount = pBackend->GetDeviceCount(dir);
  if (nCount <= 0) return MMSYSERR_NODRIVER;
  // uDeviceID is pointer-sized, so on 64 bits the mapper can arrive as 0xFFFFFFFF or,
  // sign-extended from -1, as all ones.
  bool bMapper = uDeviceID == WAVE_MAPPER || uDeviceID == UINT_PTR(-1);
  if (!bMapper && uDeviceID >= UINT_PTR(nCount)) return MMSYSERR_BADDEVICEID;
  CAPS caps{};
  caps.vDriverVersion = 0x0100;
  std::string szName = pBackend->GetDeviceName(dir, bMapper ? -1 : int(uDeviceID));
  // At most 31 characters go into the zeroed array, so a longer name is cut and still ends in a
  // zero.
  strncpy(caps.szPname, szName.c_str(), MAXPNAMELEN - 1);
  caps.dwFormats = 0x000FFFFF;  // every rate, channel count and sample size listed
  caps.wChannels = 2;
  // A smaller cbCaps receives only the leading fields; with a larger one the bytes past the
  // structure are left alone.
  memcpy(pCaps, &caps, cbCaps < sizeof caps ? cbCaps : sizeof caps);
  return MMSYSERR_NOERROR;
}

}  // namespace

UINT waveOutGetNumDevs()
{
  int n = OrvaGetAudioBackend()->GetDeviceCount(CAudioBackend::play);
  return n > 0 ? UINT(n) : 0;
}

MMRESULT waveOutGetDevCapsA(UINT_PTR uDeviceID, LPWAVEOUTCAPSA pwoc, UINT cbwoc)
{
  return GetCaps(false, uDeviceID, pwoc, cbwoc);
}

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen)
{
  return OpenDevice(false, phwo, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
  return CloseDevice(hwo, false);
}

// Returns from the enclosing function on both paths, so nothing after it would run. The local
// pDevice holds the device until the call has finished.
#define ORVA_WAVE_CALL(h, bInput, call)                    \
  do {                                                     \
    auto pDevice = FindDevice(h, bInput);                  \
    return pDevice ? pDevice->call : MMSYSERR_INVALHANDLE; \
  } while (0)

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
  ORVA_WAVE_CALL(hwo, false, Prepare(pwh, cbwh));
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
  ORVA_WAVE_CALL(hwo, false, Unprepare(pwh, cbwh));
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
  ORVA_WAVE_CALL(hwo, false, Queue(pwh, cbwh));
}

MMRESULT waveOutPause(HWAVEOUT hwo)
{
  ORVA_WAVE_CALL(hwo, false, Run(false));
}

MMRESULT waveOutRestart(HWAVEOUT hwo)
{
  ORVA_WAVE_CALL(hwo, false, Run(true));
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
  ORVA_WAVE_CALL(hwo, false, Reset());
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt)
{
  ORVA_WAVE_CALL(hwo, false, GetPosition(pmmt, cbmmt));
}

UINT waveInGetNumDevs()
{
  int n = OrvaGetAudioBackend()->GetDeviceCount(CAudioBackend::record);
  return n > 0 ? UINT(n) : 0;
}

MMRESULT waveInGetDevCapsA(UINT_PTR uDeviceID, LPWAVEINCAPSA pwic, UINT cbwic)
{
  return GetCaps(true, uDeviceID, pwic, cbwic);
}

MMRESULT waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen)
{
  return OpenDevice(true, phwi, uDeviceID, pwfx, dwCallback, dwInstance, fdwOpen);
}

MMRESULT waveInClose(HWAVEIN hwi)
{
  return CloseDevice(hwi, true);
}

MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
  ORVA_WAVE_CALL(hwi, true, Prepare(pwh, cbwh));
}

MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
  ORVA_WAVE_CALL(hwi, true, Unprepare(pwh, cbwh));
}

MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
  ORVA_WAVE_CALL(hwi, true, Queue(pwh, cbwh));
}

MMRESULT waveInStart(HWAVEIN hwi)
{
  ORVA_WAVE_CALL(hwi, true, Run(true));
}

MMRESULT waveInStop(HWAVEIN hwi)
{
  ORVA_WAVE_CALL(hwi, true, Run(false));
}

MMRESULT waveInReset(HWAVEIN hwi)
{
  ORVA_WAVE_CALL(hwi, true, Reset());
}

MMRESULT waveInGetPosition(HWAVEIN hwi, LPMMTIME pmmt, UINT cbmmt)
{
  ORVA_WAVE_CALL(hwi, true, GetPosition(pmmt, cbmmt));
}
