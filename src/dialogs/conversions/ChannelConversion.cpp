/*
 * Converts sample frames between mono and stereo and rewrites detection flags byte by byte. A
 * conversion either copies the range with CopyRange, when channels and bits already fit, or gives
 * RunChannelLoop a kernel that turns one block of 16-bit input into output. The loop looks after
 * range, buffers, header, progress and result code, so a kernel deals with samples alone. The flag
 * operations share RunFlagLoop in the same way and differ only in their transform.
 */
#include "dialogs/conversions/ChannelConversion.h"

#include <algorithm>
#include <functional>

#include "core/DetFile.h"
#include "core/WaveFile.h"
#include "platform/base/Memory.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDlg.h"
#include "fileui/FileCopies.h"

namespace {

enum { kBlockFrames = 16384, kOutOfMemoryId = 5281 };

// A fixed global-memory block, freed on leaving.
class CFixedBlock {
 public:
  explicit CFixedBlock(size_t nBytes) : m_h(GlobalAlloc(GMEM_FIXED, nBytes ? nBytes : 1)) {}
  ~CFixedBlock()
  {
    if (m_h) GlobalFree(m_h);
  }
  CFixedBlock(const CFixedBlock&) = delete;
  CFixedBlock& operator=(const CFixedBlock&) = delete;
  template <class T>
  T* Get() const
  {
    // For fixed memory GlobalLock returns the block's address and keeps no lock count, so no
    // GlobalUnlock has to match it.
    return static_cast<T*>(GlobalLock(m_h));
  }
  explicit operator bool() const { return m_h != nullptr; }

 private:
  HGLOBAL m_h;
};

// The progress of a loop: the call-back, or a progress dialog shown while the loop lives.
class CLoopProgress {
 public:
  CLoopProgress(RESAMPLECALLBACK pCallback, CWnd* pParent) : m_pCallback(pCallback)
  {
    if (!pCallback) m_pDialog = new CProgressDlg(pParent);
  }
  ~CLoopProgress()
  {
    if (!m_pDialog) return;
    m_pDialog->Close();
    delete m_pDialog;
  }
  CLoopProgress(const CLoopProgress&) = delete;
  CLoopProgress& operator=(const CLoopProgress&) = delete;
  // TRUE when the user or the call-back cancels.
  BOOL Report(LONGLONG nDone, LONGLONG nTotal)
  {
    // A total of 0 gives 0.0 instead of a division by zero. 16384 of 65536 frames gives 0.25,
    // shown by the dialog as 25 percent.
    const double dFraction = nTotal > 0 ? double(nDone) / double(nTotal) : 0.0;
    if (m_pCallback) return m_pCallback(dFraction) != 0;
    if (m_pDialog->SetPercent(int(dFraction * 100.0), TRUE)) return TRUE;
    m_pDialog->UpdateWindow();
    return FALSE;
  }

 private:
  RESAMPLECALLBACK m_pCallback;
  CProgressDlg* m_pDialog = nullptr;
};

SHORT Negated(SHORT s)
{
  // The negative of -32768 would be 32768, one more than a SHORT holds, and would wrap back to
  // -32768; 32767 is the nearest value.
  return s == -32768 ? SHORT(32767) : SHORT(-s);
}

// Converts n frames of the 16-bit view from the input block into the output block.
using FrameKernel = std::function<void(const SHORT* pIn, SHORT* pOut, int n)>;

// The loop shared by the conversions: the range clamped, the destination emptied and given the
// source's header with nChannels and nBits, the frames converted block by block.
int RunChannelLoop(CWaveFile& source, CWaveFile& destination, int nChannels, int nBits, int nFirst, int nLast,
                   const FrameKernel& kernel, RESAMPLECALLBACK pCallback, CWnd* pParent)
{
  const int nLength = source.GetLength();
  if (nFirst < 0) nFirst = 0;
  // With an empty source nLast becomes -1 and nTotal 0, so the loop below is skipped and the
  // destination holds a header without frames. A first frame past the last one also ends as 0.
  if (nLast < 0 || nLast >= nLength) nLast = nLength - 1;
  const LONGLONG nTotal = std::max<LONGLONG>(0, LONGLONG(nLast) - nFirst + 1);

  CLoopProgress progress(pCallback, pParent);
  const int nInChannels = std::max<int>(1, source.Header().m_nChannels);
  // Samples pass as 16-bit values whatever the file stores, hence 2 bytes each even for an 8-bit
  // file. A stereo block is 2 * 2 * 16384 = 65536 bytes.
  const size_t nInBytes = size_t(nInChannels) * 2 * kBlockFrames;
  const size_t nOutBytes = size_t(nChannels) * 2 * kBlockFrames;
  CFixedBlock input(nInBytes), output(nOutBytes);
  int nResult = 0;
  if (!input || !output) {
    ErrorBoxId(kOutOfMemoryId);
    nResult = -1;
  } else {
    source.Seek(nFirst, FILE_BEGIN);
    CWaveHeader header;
    // Starting from the source's header keeps its sampling rate; only the fields that depend on
    // channels, bits and length are replaced below.
    source.CopyHeader(header);
    destination.Empty();
    header.m_nChannels = WORD(nChannels);
    header.m_wBitsPerSample = WORD(nBits);
    // The alignment must be set before the byte rate, which is computed from it: 16-bit stereo
    // gives 2 * (16 / 8) = 4, and at 44100 Hz 176400 bytes per second.
    header.m_nBlockAlign = WORD(nChannels * (nBits / 8));
    header.m_nAvgBytesPerSec = header.m_nBlockAlign * header.m_nSamplesPerSec;
    header.m_dwDataSize = 0;
    destination.SetHeader(header);
    destination.FlushHeader();
    SHORT* pIn = input.Get<SHORT>();
    SHORT* pOut = output.Get<SHORT>();
    LONGLONG nDone = 0;
    while (nDone < nTotal) {
      // Asked before each block, so a cancel leaves the blocks already written in the destination
      // and returns 1.
      if (progress.Report(nDone, nTotal)) {
        nResult = 1;
        break;
      }
      const int n = int(std::min<LONGLONG>(nTotal - nDone, kBlockFrames));
      // A short read counts as a failure and its partial block is not converted.
      if (source.Read(pIn, n) != n) {
        nResult = -1;
        break;
      }
      kernel(pIn, pOut, n);
      if (destination.Write(pOut, n) != n) {
        nResult = -1;
        break;
      }
      nDone += n;
    }
  }
  // The header counts the frames written, also after a failed write.
  destination.ResumeAfterFailure();
  destination.GetLength();
  destination.FlushHeader();
  return nResult;
}

// Clamps the range as RunChannelLoop does; an empty source gives 0 to -1 and so a count of 0. It
// takes no call-back or parent, so those of the calling conversion play no part in a plain copy.
int CopyRange(CWaveFile& source, CWaveFile& destination, int nFirst, int nLast)
{
  const int nLength = source.GetLength();
  if (nFirst < 0) nFirst = 0;
  if (nLast < 0 || nLast >= nLength) nLast = nLength - 1;
  return CopySampleRangeAny(source, destination, nFirst, std::max(0, nLast - nFirst + 1), 0, FALSE, 0, 100,
                            nullptr);
}

FrameKernel StereoKernel(int nInversion)
{
  // nInversion is captured by value because the kernel outlives this call. Each frame fills two
  // output samples: 100 with the left channel inverted becomes -100, 100.
  return [nInversion](const SHORT* pIn, SHORT* pOut, int n) {
    for (int i = 0; i < n; ++i) {
      const SHORT s = pIn[i];
      pOut[2 * i] = nInversion == PHASE_INVERT_LEFT ? Negated(s) : s;
      pOut[2 * i + 1] = nInversion == PHASE_INVERT_RIGHT ? Negated(s) : s;
    }
  };
}

// The destination's sample size: 8 or 16 bits as the source's.
int SourceBits(CWaveFile& source)
{
  // Any size other than 8, 24 for example, yields a 16-bit destination.
  return source.Header().m_wBitsPerSample == 8 ? 8 : 16;
}

// Block loop over detection flags: the transform applied to every flag.
int RunFlagLoop(CDetFile& source, CDetFile& destination, const std::function<BYTE(BYTE)>& transform,
                RESAMPLECALLBACK pCallback)
{
  CFixedBlock block(kBlockFrames);
  if (!block) {
    ErrorBoxId(kOutOfMemoryId);
    return -1;
  }
  BYTE* p = block.Get<BYTE>();
  const int nTotal = source.GetLength();
  source.Seek(0, FILE_BEGIN);
  destination.Recreate();
  int nDone = 0;
  while (nDone < nTotal) {
    // The division needs no guard, as the loop is entered only when nTotal is above 0. A cancel
    // keeps the flags written so far.
    if (pCallback && pCallback(double(nDone) / double(nTotal)) != 0) return 1;
    const int n = std::min(nTotal - nDone, int(kBlockFrames));
    if (source.Read(p, n) != n) return -1;
    for (int i = 0; i < n; ++i) p[i] = transform(p[i]);
    if (destination.Write(p, n) != n) return -1;
    nDone += n;
  }
  return 0;
}

}  // namespace

int ConvertToStereo(CWaveFile& source, CWaveFile& destination, int nInversion, int nFirst, int nLast,
                    RESAMPLECALLBACK pCallback, CWnd* pParent)
{
  // The copy bypasses the kernel, so nInversion has no effect on a stereo source.
  if (source.Header().m_nChannels == 2) return CopyRange(source, destination, nFirst, nLast);
  return RunChannelLoop(source, destination, 2, SourceBits(source), nFirst, nLast, StereoKernel(nInversion),
                        pCallback, pParent);
}

int ConvertToStereo16(CWaveFile& source, CWaveFile& destination, int nInversion, int nFirst, int nLast,
                      RESAMPLECALLBACK pCallback, CWnd* pParent)
{
  if (source.Header().m_nChannels != 2)
    return RunChannelLoop(source, destination, 2, 16, nFirst, nLast, StereoKernel(nInversion), pCallback,
                          pParent);
  // Only an 8-bit stereo source goes on to the loop, whose kernel copies 2 * n samples because n
  // counts frames, not samples.
  if (SourceBits(source) == 16) return CopyRange(source, destination, nFirst, nLast);
  return RunChannelLoop(
    source, destination, 2, 16, nFirst, nLast,
    [](const SHORT* pIn, SHORT* pOut, int n) { std::copy(pIn, pIn + 2 * n, pOut); }, pCallback, pParent);
}

int ConvertToMono(CWaveFile& source, CWaveFile& destination, int nBalance, BOOL bInvertLeft,
                  BOOL bInvertRight, int nFirst, int nLast, RESAMPLECALLBACK pCallback, CWnd* pParent)
{
  if (source.Header().m_nChannels != 2) return CopyRange(source, destination, nFirst, nLast);
  // The inversion is folded into the weights, so the kernel needs no branch. With nBalance 30,
  // left 1000 and right -500 give 700 - 150 = 550; with the left inverted, -700 - 150 = -850.
  double wLeft = (100 - nBalance) / 100.0, wRight = nBalance / 100.0;
  if (bInvertLeft) wLeft = -wLeft;
  if (bInvertRight) wRight = -wRight;
  return RunChannelLoop(
    source, destination, 1, SourceBits(source), nFirst, nLast,
    [wLeft, wRight](const SHORT* pIn, SHORT* pOut, int n) {
      for (int i = 0; i < n; ++i) {
        // The clamp matters even for a balance of 0 to 100: two samples of -32768 with both
        // channels inverted at balance 50 add up to 32768, which becomes 32767.
        const double m = std::clamp(pIn[2 * i] * wLeft + pIn[2 * i + 1] * wRight, -32768.0, 32767.0);
        pOut[i] = SHORT(m);
      }
    },
    pCallback, pParent);
}

int MarkDetectionBits(CDetFile& source, CDetFile& destination, RESAMPLECALLBACK pCallback)
{
  return RunFlagLoop(
    source, destination, [](BYTE b) { return BYTE((b & 0x02) ? b | 0x0A : b); }, pCallback);
}

int MergeDetectionBits(CDetFile& source, CDetFile& destination, int nLevel, RESAMPLECALLBACK pCallback)
{
  // Level 0 gives the mask 0x08, level 100 gives 0x02 and any other level 0x0A. At level 0 a flag
  // of 0x08 therefore becomes 0x02, while at level 100 it is left alone.
  const BYTE mask = BYTE((nLevel != 100 ? 0x08 : 0) | (nLevel != 0 ? 0x02 : 0));
  return RunFlagLoop(
    source, destination, [mask](BYTE b) { return BYTE((b & mask) ? (b & ~0x08) | 0x02 : b); }, pCallback);
}
