/*
 * Backs audio streams with WAV files. For playback, Open hands out a stream whose OnPlayed passes
 * blocks to one shared CWavAppender; for recording, it checks the input file with ReadWavLayout
 * and gives a stream that owns the descriptor and converts frames in OnRecord. Streams hold the
 * appender and the busy flag through shared pointers, so neither depends on the backend object's
 * lifetime. Recording streams each have their own descriptor and read position.
 */
#include "platform/backends/FileAudio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Stores the low nBytes bytes of v, lowest first, whatever the host's byte order: 44100 (0xAC44)
// in 4 bytes becomes 44 AC 00 00. nBytes must not exceed 4, the width of v.
void PutLE(BYTE* p, uint32_t v, int nBytes)
{
  for (int i = 0; i < nBytes; i++) p[i] = BYTE(v >> (8 * i));
}

uint32_t GetLE(const BYTE* p, int nBytes)
{
  uint32_t v = 0;
  for (int i = 0; i < nBytes; i++) v |= uint32_t(p[i]) << (8 * i);
  return v;
}

// Repeats pwrite, since one call may write only a part or be interrupted by a signal. The offset
// is explicit, so header and data can be written in any order without seeking.
BOOL WriteAll(int fd, const void* pData, size_t nBytes, off_t nOffset)
{
  const BYTE* p = static_cast<const BYTE*>(pData);
  while (nBytes) {
    ssize_t n = pwrite(fd, p, nBytes, nOffset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return FALSE;
    p += n;
    nBytes -= size_t(n);
    nOffset += n;
  }
  return TRUE;
}

// Reads up to nBytes at nOffset; returns the bytes read (fewer only at the end of the file or on error).
size_t ReadAll(int fd, void* pData, size_t nBytes, off_t nOffset)
{
  BYTE* p = static_cast<BYTE*>(pData);
  size_t nDone = 0;
  while (nDone < nBytes) {
    ssize_t n = pread(fd, p + nDone, nBytes - nDone, nOffset + off_t(nDone));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    nDone += size_t(n);
  }
  return nDone;
}

}  // namespace

// The output file: a canonical 44-byte header and the data after it. The sizes in the header are
// brought up to date after every append, so the file is whole at any time.
class CWavAppender {
 public:
  ~CWavAppender() { Close(); }

  BOOL Create(const std::string& szPath, const WAVEFORMATEX& fmt)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Finishes the previous file, its pad byte included, before m_nData is reset.
    CloseLocked();
    m_fd = open(szPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) return FALSE;
    m_fmt = fmt;
    m_nData = 0;
    m_bFull = false;
    BYTE header[44];
    memcpy(header, "RIFF", 4);
    // The RIFF size counts what follows its own 8 bytes: 44 - 8 = 36 while there is no data.
    PutLE(header + 4, 36, 4);
    memcpy(header + 8, "WAVEfmt ", 8);
    PutLE(header + 16, 16, 4);
    PutLE(header + 20, WAVE_FORMAT_PCM, 2);
    PutLE(header + 22, fmt.nChannels, 2);
    PutLE(header + 24, fmt.nSamplesPerSec, 4);
    // Derived from the other fields rather than taken from nAvgBytesPerSec: 44100 frames of 4
    // bytes give 176400.
    PutLE(header + 28, fmt.nSamplesPerSec * fmt.nBlockAlign, 4);
    PutLE(header + 32, fmt.nBlockAlign, 2);
    PutLE(header + 34, fmt.wBitsPerSample, 2);
    memcpy(header + 36, "data", 4);
    PutLE(header + 40, 0, 4);
    if (!WriteAll(m_fd, header, sizeof header, 0)) {
      CloseLocked();
      return FALSE;
    }
    return TRUE;
  }

  // Open goes on with the same file when this holds, so successive streams of one format end up
  // one after another in it.
  bool IsOpenWith(const WAVEFORMATEX& fmt)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fd >= 0 && fmt.nChannels == m_fmt.nChannels && fmt.nSamplesPerSec == m_fmt.nSamplesPerSec &&
           fmt.wBitsPerSample == m_fmt.wBitsPerSample;
  }

  void Append(const BYTE* pData, DWORD nBytes)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd < 0 || m_bFull) return;
    // The sizes of a WAV file are 32-bit; a longer recording ends there.
    const uint64_t nLimit = 0xFFFFFFFFull - 36;
    // A block that does not fit is dropped whole, and m_bFull keeps out later, smaller ones too
    // until Create clears it.
    if (m_nData + nBytes > nLimit) {
      m_bFull = true;
      fprintf(stderr, "orva: audio output file is at its size limit; further audio is not written\n");
      return;
    }
    BYTE sizes[4];
    // The data is written before the sizes, so the header does not count bytes that are not there
    // yet.
    if (!WriteAll(m_fd, pData, nBytes, off_t(44 + m_nData))) {
      m_bFull = true;
      fprintf(stderr, "orva: cannot write the audio output file: %s\n", strerror(errno));
      return;
    }
    m_nData += nBytes;
    // An odd data size gets its pad byte only in the sizes' view of the RIFF chunk.
    PutLE(sizes, uint32_t(36 + m_nData + (m_nData & 1)), 4);
    // Offset 4 holds the RIFF size and offset 40 the data size. After 1001 data bytes they are 36
    // + 1001 + 1 = 1038 and 1001.
    WriteAll(m_fd, sizes, 4, 4);
    PutLE(sizes, uint32_t(m_nData), 4);
    WriteAll(m_fd, sizes, 4, 40);
  }

  void Close()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    CloseLocked();
  }

 private:
  // The caller must hold m_mutex, which is not recursive. A second call finds m_fd at -1 and does
  // nothing.
  void CloseLocked()
  {
    if (m_fd >= 0) {
      // The pad byte waits until now because another Append would have to start at this same
      // offset.
      if (m_nData & 1) {
        BYTE pad = 0;
        WriteAll(m_fd, &pad, 1, off_t(44 + m_nData));
      }
      close(m_fd);
    }
    m_fd = -1;
  }

  std::mutex m_mutex;
  int m_fd = -1;
  WAVEFORMATEX m_fmt{};
  uint64_t m_nData = 0;
  bool m_bFull = false;
};

namespace {

class CFilePlayStream : public CClockAudioStream {
 public:
  CFilePlayStream(const WAVEFORMATEX& fmt, CAudioStreamClient* pClient, AudioPace pace,
                  std::shared_ptr<CAudioStall> pStall, std::shared_ptr<CWavAppender> pOut,
                  std::shared_ptr<std::atomic<bool>> pBusy)
      : CClockAudioStream(CAudioBackend::play, fmt, pClient, pace, std::move(pStall), true),
        m_pOut(std::move(pOut)),
        m_pBusy(std::move(pBusy))
  {
  }
  ~CFilePlayStream() override
  {
    // Stop comes while m_pOut still exists for OnPlayed. The busy flag drops only afterwards, so
    // Open gives out no new playback stream before that.
    Stop();
    *m_pBusy = false;
  }

 protected:
  void OnPlayed(const BYTE* pData, DWORD nBytes) override { m_pOut->Append(pData, nBytes); }

 private:
  std::shared_ptr<CWavAppender> m_pOut;
  std::shared_ptr<std::atomic<bool>> m_pBusy;
};

// A PCM WAV file read as a stream of frames.
struct WavLayout {
  WAVEFORMATEX fmt{};
  uint64_t nDataOffset = 0;
  uint64_t nDataBytes = 0;
};

// Walks the chunks by their declared sizes; gives the reason when the file is not a usable PCM file.
BOOL ReadWavLayout(int fd, WavLayout& layout, const char*& pszWhy)
{
  struct stat st;
  if (fstat(fd, &st) != 0) {
    pszWhy = "cannot read it";
    return FALSE;
  }
  const uint64_t nFile = uint64_t(st.st_size);
  BYTE riff[12];
  if (ReadAll(fd, riff, 12, 0) != 12 || memcmp(riff, "RIFF", 4) != 0 || memcmp(riff + 8, "WAVE", 4) != 0) {
    pszWhy = "not a RIFF WAVE file";
    return FALSE;
  }
  bool bFmt = false, bData = false;
  uint64_t nPos = 12;
  // The two chunks may come in either order, and others are stepped over. The 64-bit position
  // keeps a large 32-bit size from wrapping the sum.
  while (nPos + 8 <= nFile && !(bFmt && bData)) {
    BYTE chunk[8];
    if (ReadAll(fd, chunk, 8, off_t(nPos)) != 8) break;
    uint64_t nSize = GetLE(chunk + 4, 4);
    uint64_t nBody = nPos + 8;
    if (memcmp(chunk, "fmt ", 4) == 0) {
      BYTE f[16];
      if (bFmt || nSize < 16 || ReadAll(fd, f, 16, off_t(nBody)) != 16) {
        pszWhy = "its format chunk is damaged";
        return FALSE;
      }
      layout.fmt.wFormatTag = WORD(GetLE(f, 2));
      layout.fmt.nChannels = WORD(GetLE(f + 2, 2));
      layout.fmt.nSamplesPerSec = GetLE(f + 4, 4);
      layout.fmt.nAvgBytesPerSec = GetLE(f + 8, 4);
      layout.fmt.nBlockAlign = WORD(GetLE(f + 12, 2));
      layout.fmt.wBitsPerSample = WORD(GetLE(f + 14, 2));
      bFmt = true;
    } else if (memcmp(chunk, "data", 4) == 0 && !bData) {
      layout.nDataOffset = nBody;
      // A size that runs past the end of the file is cut: a body at 44 claiming 5000 bytes in a
      // file of 1044 gives 1000.
      layout.nDataBytes = nBody + nSize > nFile ? nFile - nBody : nSize;
      bData = true;
    }
    // Chunks start at even offsets: a 7-byte body at 20 puts the next header at 28.
    nPos = nBody + nSize + (nSize & 1);
  }
  if (!bFmt || !bData) {
    pszWhy = "it has no format or no data chunk";
    return FALSE;
  }
  const WAVEFORMATEX& f = layout.fmt;
  // The block size must agree with the other fields, because OnRecord divides by it and steps
  // through m_raw with it; this check also rules out 0.
  if (f.wFormatTag != WAVE_FORMAT_PCM || f.nChannels < 1 || f.nChannels > 2 ||
      (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) ||
      f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) {
    pszWhy = "it is not 8- or 16-bit PCM with 1 or 2 channels";
    return FALSE;
  }
  return TRUE;
}

class CFileRecordStream : public CClockAudioStream {
 public:
  CFileRecordStream(const WAVEFORMATEX& fmt, CAudioStreamClient* pClient, AudioPace pace,
                    std::shared_ptr<CAudioStall> pStall, int fd, const WavLayout& layout)
      : CClockAudioStream(CAudioBackend::record, fmt, pClient, pace, std::move(pStall)),
        m_fd(fd),
        m_layout(layout)
  {
  }
  ~CFileRecordStream() override
  {
    // The descriptor is closed after Stop because OnRecord reads from it.
    Stop();
    close(m_fd);
  }

 protected:
  // Fills the buffer with the frames the file still has, then with zero samples, which are stored
  // as 0 in 16 bits and as 128 in 8. Each frame passes through s as 16-bit values for two
  // channels, so every accepted source layout goes through the same steps.
  void OnRecord(BYTE* pData, DWORD nBytes) override
  {
    const WAVEFORMATEX& src = m_layout.fmt;
    DWORD nFrames = nBytes / m_fmt.nBlockAlign;
    uint64_t nLeft = (m_layout.nDataBytes - m_nRead) / src.nBlockAlign;
    DWORD nHave = DWORD(nLeft < nFrames ? nLeft : nFrames);
    m_raw.resize(size_t(nHave) * src.nBlockAlign);
    size_t nGot = ReadAll(m_fd, m_raw.data(), m_raw.size(), off_t(m_layout.nDataOffset + m_nRead));
    // A short read is also cut to whole frames, and m_nRead advances by just those.
    nHave = DWORD(nGot / src.nBlockAlign);
    m_nRead += uint64_t(nHave) * src.nBlockAlign;
    for (DWORD i = 0; i < nFrames; i++) {
      int s[2] = {0, 0};
      if (i < nHave) {
        const BYTE* p = m_raw.data() + size_t(i) * src.nBlockAlign;
        // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512; 16-bit
        // samples are signed already.
        for (int c = 0; c < src.nChannels; c++)
          s[c] = src.wBitsPerSample == 8 ? (int(p[c]) - 128) * 256 : int16_t(GetLE(p + 2 * c, 2));
        if (src.nChannels == 1) s[1] = s[0];
      }
      // Stereo becomes mono as the mean, 1000 and -500 giving 250; the sum is formed in int and
      // cannot overflow.
      if (m_fmt.nChannels == 1 && src.nChannels == 2) s[0] = (s[0] + s[1]) >> 1;
      BYTE* q = pData + size_t(i) * m_fmt.nBlockAlign;
      for (int c = 0; c < m_fmt.nChannels; c++) {
        if (m_fmt.wBitsPerSample == 8)
          q[c] = BYTE((s[c] >> 8) + 128);
        else
          PutLE(q + 2 * c, uint32_t(uint16_t(int16_t(s[c]))), 2);
      }
    }
  }

 private:
  const int m_fd;
  const WavLayout m_layout;
  uint64_t m_nRead = 0;
  std::vector<BYTE> m_raw;
};

}  // namespace

CFileAudio::CFileAudio(std::string szOutPath, std::string szInPath, AudioPace pace)
    : m_szOutPath(std::move(szOutPath)),
      m_szInPath(std::move(szInPath)),
      m_pace(pace),
      m_pStall(std::make_shared<CAudioStall>()),
      m_pOut(std::make_shared<CWavAppender>()),
      m_pPlayBusy(std::make_shared<std::atomic<bool>>(false))
{
}

CFileAudio::~CFileAudio() = default;

int CFileAudio::GetDeviceCount(Direction dir)
{
  return dir == play ? 1 : (m_szInPath.empty() ? 0 : 1);
}

CAudioBackend::Result CFileAudio::Open(Direction dir, int nDevice, const WAVEFORMATEX& fmt,
                                       CAudioStreamClient* pClient, std::unique_ptr<CAudioStream>& pStream)
{
  if (nDevice < -1 || nDevice >= GetDeviceCount(dir)) return noDevice;
  if (dir == play) {
    // The exchange tests and sets the flag in one step, so only one of two simultaneous calls goes
    // on. A failure below must lower it again; after success the stream's destructor does.
    if (m_pPlayBusy->exchange(true)) return allocated;
    if (!m_pOut->IsOpenWith(fmt) && !m_pOut->Create(m_szOutPath, fmt)) {
      fprintf(stderr, "orva: cannot create the audio output file %s: %s\n", m_szOutPath.c_str(),
              strerror(errno));
      *m_pPlayBusy = false;
      return failed;
    }
    pStream = std::make_unique<CFilePlayStream>(fmt, pClient, m_pace, m_pStall, m_pOut, m_pPlayBusy);
    return ok;
  }
  int fd = open(m_szInPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fprintf(stderr, "orva: cannot open the audio input file %s: %s\n", m_szInPath.c_str(), strerror(errno));
    return failed;
  }
  WavLayout layout;
  const char* pszWhy = "";
  if (!ReadWavLayout(fd, layout, pszWhy)) {
    fprintf(stderr, "orva: cannot record from %s: %s\n", m_szInPath.c_str(), pszWhy);
    close(fd);
    return failed;
  }
  // From here on the stream owns fd and closes it.
  pStream = std::make_unique<CFileRecordStream>(fmt, pClient, m_pace, m_pStall, fd, layout);
  return ok;
}
