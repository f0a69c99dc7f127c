// Helpers of the wave API tests: formats, a recorder of function callbacks, WAV files in a
// temporary folder.
#pragma once

#include "platform/backends/AudioBackend.h"
#include "platform/backends/NullAudio.h"
#include "platform/mm/WaveApi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Derives the two dependent fields from the three given: 2 channels of 16 bits at 44100 give an
// nBlockAlign of 4 and 176400 bytes a second. nBlockAlign has to be set before nAvgBytesPerSec,
// which reads it. Nothing is checked, so tests can also build formats that an opening must refuse.
inline WAVEFORMATEX PcmFormat(DWORD nRate, WORD nChannels, WORD nBits)
{
  WAVEFORMATEX fmt{};
  fmt.wFormatTag = WAVE_FORMAT_PCM;
  fmt.nChannels = nChannels;
  fmt.nSamplesPerSec = nRate;
  fmt.wBitsPerSample = nBits;
  fmt.nBlockAlign = WORD(nChannels * nBits / 8);
  fmt.nAvgBytesPerSec = nRate * fmt.nBlockAlign;
  return fmt;
}

// Collects the messages of a device's function callback.
struct CallbackLog {
  struct Entry {
    HANDLE hDevice;
    UINT uMsg;
    LPWAVEHDR pwh;
  };
  // Guards entries, nInside and bOverlap. onMessage is called without it, so set onMessage before
  // the device is opened.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<Entry> entries;
  int nInside = 0;  // callbacks running at once
  bool bOverlap = false;
  // Called inside the callback after the message is logged (refills and the like).
  std::function<void(HANDLE, UINT, LPWAVEHDR)> onMessage;

  // dwInstance has to be the address of the log, passed as the instance value on opening, and the
  // log must outlive the open device.
  static void CALLBACK OutProc(HWAVEOUT h, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR p1, DWORD_PTR)
  {
    reinterpret_cast<CallbackLog*>(dwInstance)->Add(h, uMsg, reinterpret_cast<LPWAVEHDR>(p1));
  }
  static void CALLBACK InProc(HWAVEIN h, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR p1, DWORD_PTR)
  {
    reinterpret_cast<CallbackLog*>(dwInstance)->Add(h, uMsg, reinterpret_cast<LPWAVEHDR>(p1));
  }

  // The lock is dropped while onMessage runs. If it were held, a second callback would wait at the
  // lock instead of raising nInside to 2, and a handler that calls Count would block itself.
  void Add(HANDLE h, UINT uMsg, LPWAVEHDR pwh)
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (++nInside > 1) bOverlap = true;
      entries.push_back({h, uMsg, pwh});
    }
    if (onMessage) onMessage(h, uMsg, pwh);
    {
      std::lock_guard<std::mutex> lock(mutex);
      nInside--;
    }
    cv.notify_all();
  }

  // Counts what has come so far without waiting. Tests use it right after a call that must have
  // delivered its messages before returning.
  int Count(UINT uMsg)
  {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (const Entry& e : entries) n += e.uMsg == uMsg;
    return n;
  }

  // Waits (generously) until n messages uMsg came.
  bool WaitFor(UINT uMsg, int n)
  {
    // n is a total over the whole log, not a number of further messages: after WaitFor(uMsg, 1),
    // the next message needs WaitFor(uMsg, 2). Messages logged before the call count too. After 20
    // seconds the result is false.
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::seconds(20), [&] {
      int k = 0;
      for (const Entry& e : entries) k += e.uMsg == uMsg;
      return k >= n;
    });
  }

  // Returns the headers in order of arrival, so that their addresses can be compared with the
  // order of queueing.
  std::vector<LPWAVEHDR> Headers(UINT uMsg)
  {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<LPWAVEHDR> v;
    for (const Entry& e : entries)
      if (e.uMsg == uMsg) v.push_back(e.pwh);
    return v;
  }

  std::vector<UINT> Messages()
  {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<UINT> v;
    for (const Entry& e : entries) v.push_back(e.uMsg);
    return v;
  }
};

// A block with its own data.
struct Block {
  // hdr.lpData points into this vector, so its size must not change while the header is in use. A
  // copied Block would still point to the data of the first one.
  std::vector<BYTE> data;
  WAVEHDR hdr{};
  explicit Block(std::vector<BYTE> bytes) : data(std::move(bytes))
  {
    // Taken from the member, since the parameter has been moved from by now.
    hdr.lpData = reinterpret_cast<LPSTR>(data.data());
    hdr.dwBufferLength = DWORD(data.size());
  }
  // The fill differs from silence in both sample sizes (0x80 and 0), so bytes that a recording
  // leaves untouched show up.
  explicit Block(size_t nBytes) : Block(std::vector<BYTE>(nBytes, 0xEE)) {}
};

// The same seed gives the same bytes and the tests give each block its own seed, so a swapped or
// repeated block changes the comparison. Bits 16 to 23 are taken because the low bits of such a
// generator repeat after few steps.
inline std::vector<BYTE> PatternBytes(size_t n, unsigned nSeed)
{
  std::vector<BYTE> v(n);
  unsigned x = nSeed * 2654435761u + 1;
  for (BYTE& b : v) {
    x = x * 1103515245u + 12345u;
    b = BYTE(x >> 16);
  }
  return v;
}

// A temporary folder for one test, removed at the end.
struct TempDir {
  std::filesystem::path path;
  TempDir()
  {
    // An array and not a literal pointer, because mkdtemp writes the final name into it.
    char szTemplate[] = "/tmp/orva_mm_XXXXXX";
    path = mkdtemp(szTemplate);
  }
  // Tests declare the folder before the BackendScope, so that the backend is replaced before its
  // files are removed.
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string File(const char* pszName) const { return (path / pszName).string(); }
};

struct WavContents {
  bool bValid = false;
  WAVEFORMATEX fmt{};
  std::vector<BYTE> data;
};

// Reads a canonical 44-byte-header WAV file as the file device writes it.
inline WavContents ReadCanonicalWav(const std::string& szPath)
{
  WavContents w;
  std::ifstream f(szPath, std::ios::binary);
  std::vector<BYTE> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Reads little-endian whatever the host: 22 56 00 00 in hex gives 0x5622 = 22050. It checks no
  // bounds, so the size test below has to come first.
  auto le = [&](size_t o, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; i++) v |= uint32_t(b[o + i]) << (8 * i);
    return v;
  };
  if (b.size() < 44 || memcmp(b.data(), "RIFF", 4) || memcmp(b.data() + 8, "WAVEfmt ", 8) ||
      memcmp(b.data() + 36, "data", 4))
    return w;
  uint32_t nData = le(40, 4);
  // Odd data is followed by a pad byte that only the RIFF size counts: 300 data bytes need 336
  // there, 301 need 338.
  if (le(4, 4) != 36 + nData + (nData & 1) || le(16, 4) != 16 || b.size() < 44 + size_t(nData)) return w;
  w.fmt.wFormatTag = WORD(le(20, 2));
  w.fmt.nChannels = WORD(le(22, 2));
  w.fmt.nSamplesPerSec = le(24, 4);
  w.fmt.nAvgBytesPerSec = le(28, 4);
  w.fmt.nBlockAlign = WORD(le(32, 2));
  w.fmt.wBitsPerSample = WORD(le(34, 2));
  w.data.assign(b.begin() + 44, b.begin() + 44 + nData);
  w.bValid = true;
  return w;
}

// Writes the format tag as 1 (PCM) whatever fmt holds, and computes the byte rate from the sample
// rate and nBlockAlign.
inline void WriteWav(const std::string& szPath, const WAVEFORMATEX& fmt, const std::vector<BYTE>& data)
{
  std::vector<BYTE> b(44);
  auto put = [&](size_t o, uint32_t v, int n) {
    for (int i = 0; i < n; i++) b[o + i] = BYTE(v >> (8 * i));
  };
  memcpy(b.data(), "RIFF", 4);
  put(4, uint32_t(36 + data.size()), 4);
  memcpy(b.data() + 8, "WAVEfmt ", 8);
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, fmt.nChannels, 2);
  put(24, fmt.nSamplesPerSec, 4);
  put(28, fmt.nSamplesPerSec * fmt.nBlockAlign, 4);
  put(32, fmt.nBlockAlign, 2);
  put(34, fmt.wBitsPerSample, 2);
  memcpy(b.data() + 36, "data", 4);
  put(40, uint32_t(data.size()), 4);
  b.insert(b.end(), data.begin(), data.end());
  // The temporary stream is closed at the end of the statement, so the file is complete before a
  // backend reads it.
  std::ofstream(szPath, std::ios::binary)
    .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Polls a condition with a generous deadline.
template <typename F>
bool Eventually(F f)
{
  // f runs at least once and then about every millisecond, so it may gather state over its calls,
  // as some tests do.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!f()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Installs a backend for one test; afterwards a fast null one, so no test reaches a sound card.
struct BackendScope {
  explicit BackendScope(std::shared_ptr<CAudioBackend> p) { OrvaSetAudioBackend(std::move(p)); }
  ~BackendScope() { OrvaSetAudioBackend(std::make_shared<CNullAudio>(AudioPace::fast)); }
};
