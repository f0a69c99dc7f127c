// Texts of the multimedia error codes.
#include "platform/mm/WaveApi.h"

#include <cstdio>
#include <cstring>

namespace {

// Pairs a code with a constant text. The texts are string literals, so pointers to them stay valid
// for the whole run.
struct ErrorText {
  MMRESULT nCode;
  LPCSTR pszText;
};

// The order carries no meaning as long as each code stands once. The WAVERR codes start at 32 and
// so do not collide with the MMSYSERR codes, which lets one table serve output, input and MCI
// callers.
const ErrorText g_texts[] = {
  {MMSYSERR_NOERROR, "The sound device completed the command."},
  {MMSYSERR_ERROR, "The sound device reported an unspecified error."},
  {MMSYSERR_BADDEVICEID, "There is no sound device with this number."},
  {MMSYSERR_NOTENABLED, "The sound driver could not be started."},
  {MMSYSERR_ALLOCATED, "The sound device is in use by another program or window. Try again when it is free."},
  {MMSYSERR_INVALHANDLE, "The sound device handle is not valid (the device may be closed)."},
  {MMSYSERR_NODRIVER, "No sound device is available."},
  {MMSYSERR_NOMEM, "There is not enough memory for the sound device."},
  {MMSYSERR_NOTSUPPORTED, "The sound device does not support this function."},
  {MMSYSERR_BADERRNUM, "The error number is unknown to the sound system."},
  {MMSYSERR_INVALFLAG, "A flag passed to the sound device is not valid."},
  {MMSYSERR_INVALPARAM, "A parameter passed to the sound device is not valid."},
  {MMSYSERR_HANDLEBUSY, "The sound device is busy with a call from another thread."},
  {WAVERR_BADFORMAT,
   "The sound device cannot use this format. It plays and records PCM with 8 or 16 bits, mono or stereo, "
   "at 4000 to 96000 Hz."},
  {WAVERR_STILLPLAYING, "Sound blocks are still queued on the device."},
  {WAVERR_UNPREPARED, "The sound block was not prepared."},
  {WAVERR_SYNC, "The sound device is synchronous and cannot be opened this way."},
};

LPCSTR FindText(DWORD nCode)
{
  for (const ErrorText& e : g_texts)
    if (e.nCode == nCode) return e.pszText;
  return nullptr;
}

// cchOut counts the terminator and must be at least 1, since cchOut - 1 would wrap for 0. A longer
// text is cut: "No sound device is available." with cchOut 9 becomes "No sound" and a zero.
void CopyText(LPCSTR pszText, LPSTR pszOut, UINT cchOut)
{
  size_t n = strlen(pszText);
  if (n >= cchOut) n = cchOut - 1;
  memcpy(pszOut, pszText, n);
  pszOut[n] = 0;
}

// An unknown code still fills the buffer but returns MMSYSERR_BADERRNUM, so the caller has
// something to show either way. Only a null or zero-sized buffer is left untouched.
MMRESULT GetWaveErrorText(MMRESULT mmrError, LPSTR pszText, UINT cchText)
{
  if (!pszText || cchText == 0) return MMSYSERR_INVALPARAM;
  LPCSTR psz = FindText(mmrError);
  if (psz) {
    CopyText(psz, pszText, cchText);
    return MMSYSERR_NOERROR;
  }
  // The fixed words take 33 characters and a 32-bit number at most 10 digits, so 80 leaves room.
  char szGeneral[80];
  snprintf(szGeneral, sizeof szGeneral, "The sound system reported error %u.", mmrError);
  CopyText(szGeneral, pszText, cchText);
  return MMSYSERR_BADERRNUM;
}

}  // namespace

MMRESULT waveOutGetErrorTextA(MMRESULT mmrError, LPSTR pszText, UINT cchText)
{
  return GetWaveErrorText(mmrError, pszText, cchText);
}

MMRESULT waveInGetErrorTextA(MMRESULT mmrError, LPSTR pszText, UINT cchText)
{
  return GetWaveErrorText(mmrError, pszText, cchText);
}

BOOL mciGetErrorStringA(DWORD mcierr, LPSTR pszText, UINT cchText)
{
  if (!pszText || cchText == 0) return FALSE;
  return GetWaveErrorText(mcierr, pszText, cchText) == MMSYSERR_NOERROR;
}
