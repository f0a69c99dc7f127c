// What the program plays, as the file audio device writes it: every frame the device is given goes
// into a WAV file, so a test counts and compares frames of audio, never milliseconds. A stalled
// device takes nothing: a test stalls it around a click and releases it once the click has been
// handled, so that what follows is measured from the frame heard when the program acted, however
// busy the machine is.
#pragma once

#include "platform/backends/FileAudio.h"
#include "tests/support/DialogScript.h"
#include "tests/support/WavFixture.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CPlayedAudio {
 public:
  // Plays into the file at path for the life of the object, in real time or as fast as the program
  // gives sound.
  explicit CPlayedAudio(std::string path, AudioPace pace = AudioPace::realTime)
      : m_path(std::move(path)), m_pDevice(std::make_shared<CFileAudio>(m_path, "", pace))
  {
    OrvaSetAudioBackend(m_pDevice);
  }
  ~CPlayedAudio()
  {
    Stall(FALSE);
    OrvaSetAudioBackend(nullptr);
  }
  CPlayedAudio(const CPlayedAudio&) = delete;
  CPlayedAudio& operator=(const CPlayedAudio&) = delete;

  // The format of what plays now (0 before anything played): the device starts its file afresh when
  // the format changes.
  int Channels() const { return Header16(22); }
  int Rate() const { return int(Header32(24)); }

  // Frames given to the device since the mark.
  size_t Played() const
  {
    const size_t n = Frames();
    return n >= m_nMark && SameFormat() ? n - m_nMark : n;
  }
  std::function<bool()> PlayedAtLeast(size_t nFrames) const
  {
    return CDialogScript::Within([this, nFrames] { return Played() >= nFrames; }, 30);
  }
  // The samples (interleaved) given since the mark; the mark moves to the end.
  std::vector<int16_t> Take()
  {
    const std::vector<int16_t> all = SamplesOf(m_path);
    const size_t nChannels = size_t(std::max(Channels(), 1));
    const size_t nFirst = SameFormat() ? std::min(m_nMark * nChannels, all.size()) : 0;
    Mark();
    return std::vector<int16_t>(all.begin() + long(nFirst), all.end());
  }
  void Mark()
  {
    m_nMarkChannels = Channels();
    m_nMarkRate = Rate();
    m_nMark = Frames();
  }
  // A program that waits for the device while it handles the click would never be released: the
  // stall ends by itself after 20 s (a safety net, not a measure; the figures then show the wait).
  void Stall(BOOL bStalled)
  {
    if (m_watchdog.joinable()) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bReleased = true;
      }
      m_released.notify_all();
      m_watchdog.join();
    }
    m_pDevice->SetStalled(bStalled);
    if (!bStalled) return;
    m_bReleased = false;
    m_watchdog = std::thread([this] {
      std::unique_lock<std::mutex> lock(m_mutex);
      if (!m_released.wait_for(lock, std::chrono::seconds(20), [this] { return m_bReleased; }))
        m_pDevice->SetStalled(FALSE);
    });
  }

 private:
  BOOL SameFormat() const { return Channels() == m_nMarkChannels && Rate() == m_nMarkRate; }
  // Whole 16-bit frames in the file.
  size_t Frames() const
  {
    std::error_code error;
    const uintmax_t nBytes = std::filesystem::file_size(m_path, error);
    return error || nBytes < 44 ? 0 : size_t(nBytes - 44) / (2 * size_t(std::max(Channels(), 1)));
  }
  std::vector<uint8_t> Header() const
  {
    std::vector<uint8_t> b(44);
    std::ifstream in(m_path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(b.data()), 44)) b.clear();
    return b;
  }
  int Header16(size_t nAt) const
  {
    const std::vector<uint8_t> b = Header();
    return b.empty() ? 0 : b[nAt] | b[nAt + 1] << 8;
  }
  uint32_t Header32(size_t nAt) const
  {
    const std::vector<uint8_t> b = Header();
    return b.empty() ? 0 : uint32_t(b[nAt] | b[nAt + 1] << 8 | b[nAt + 2] << 16 | uint32_t(b[nAt + 3]) << 24);
  }

  const std::string m_path;
  const std::shared_ptr<CFileAudio> m_pDevice;
  std::thread m_watchdog;
  std::mutex m_mutex;
  std::condition_variable m_released;
  bool m_bReleased = false;
  size_t m_nMark = 0;
  int m_nMarkChannels = 0, m_nMarkRate = 0;
};
