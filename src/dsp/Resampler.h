// Sample-rate converter of 16-bit PCM: per channel a kernel interpolates with a four-point
// cubic (Catmull-Rom) rule, with fixed-coefficient paths for the ratios 2 and 4 and picking
// for integer decimation, and band-limits with a zero-phase Butterworth low-pass at the
// Nyquist frequency of the lower rate: before the conversion when the rate falls, after it
// when it rises.
#pragma once

#include <memory>
#include <vector>

#include "core/SoundEngineBase.h"
#include "dsp/DspProgress.h"
#include "dsp/EngineIO.h"
#include "dsp/SoundEngineIO.h"
#include "platform/base/WinTypes.h"

class CWnd;

// Progress call-back: the fraction done; non-zero stops the run.
typedef int (*RESAMPLECALLBACK)(double dFraction);

enum {
  RESAMPLE_COMPLETE = 0,
  RESAMPLE_STOPPED = 1,
  RESAMPLE_SHORT_READ = 2,
  RESAMPLE_SHORT_WRITE = 3,
  RESAMPLE_BAD_FORMAT = 4,  // a rate of 0 or below, or a source that is not mono or stereo
};

enum {
  CONVERT_GENERAL = 0,
  CONVERT_BY2 = 1,
  CONVERT_BY4 = 2,
  CONVERT_INTEGER = 3,
};

// One channel of mono samples (the stereo kernel reads and writes every second sample).
class CResamplerKernel {
 public:
  enum { OVERLAP = 1000, HISTORY = 21000, MAX_STAGES = 2 };

  CResamplerKernel(int nSourceRate, int nDestinationRate, int nOrder);
  virtual ~CResamplerKernel() = default;

  // Each takes (input, input frames, output, output capacity, out consumed, out produced).
  void ConvertGeneral(const SHORT* pIn, int nIn, SHORT* pOut, int nCapacity, int& nConsumed, int& nProduced);
  // ConvertGeneral for this kernel's channel and, when given, the other kernel's channel of
  // the same interleaved buffers; both kernels' counters advance alike.
  void ConvertGeneralPair(CResamplerKernel* pOther, const SHORT* pIn, int nIn, SHORT* pOut, int nCapacity,
                          int& nConsumed, int& nProduced);
  void ConvertBy2(const SHORT* pIn, int nIn, SHORT* pOut, int nCapacity, int& nConsumed, int& nProduced);
  void ConvertBy4(const SHORT* pIn, int nIn, SHORT* pOut, int nCapacity, int& nConsumed, int& nProduced);
  void ConvertInteger(const SHORT* pIn, int nIn, SHORT* pOut, int nCapacity, int& nConsumed, int& nProduced);
  // Zero-phase low-pass of a block. The backward pass of a block runs beside the forward pass
  // of the next and its last steps beside those of the one after, so a call delivers up to
  // what the call before the previous one held, less the last 1000 samples; with the last
  // flag, everything.
  void Process(const SHORT* pIn, int nCount, SHORT* pOut, int& nDelivered, BOOL bLast);
  // Process for one or two kernels of the same design over the same interleaved buffers. With
  // bWhole each call finishes the backward pass it starts: a call delivers what the previous
  // one held, less the last 1000 samples.
  static void ProcessKernels(CResamplerKernel* const* pKernels, int nKernels, const SHORT* pIn, int nCount,
                             SHORT* pOut, int& nDelivered, BOOL bLast, BOOL bWhole = FALSE);

  // Both counters back to 1, ratio = destination / source.
  void SetRatio();
  // Builds of the low-pass by instruction set, with the same results: m_nIsa chooses one (-1:
  // the newest the processor has); tests lower it to run the others.
  enum { ISA_GENERIC = 0, ISA_AVX2 = 1 };
  static int SupportedIsa();
  int m_nIsa = -1;
  void DesignLowPass(int nOrder);

  int m_nSourceRate;
  int m_nDestinationRate;
  int m_nOrder;
  double m_dRatio = 1.0;
  int m_nInputCounter = 1;
  int m_nOutputCounter = 1;
  float m_fCutoff = 1.0f;
  BOOL m_bFresh = TRUE;

 protected:
  int m_nStride = 1;
  int m_nChannel = 0;

 private:
  class CLowPass;  // one call of the low-pass over one or two kernels
  struct STAGE {
    float a1, a2, a3, a4, b0;
  };
  struct SECTION {
    float d, beta, gamma, alpha;
  };
  SECTION m_sections[4] = {};
  STAGE m_stages[MAX_STAGES] = {};
  int m_nStages = 0;
  // Forward-pass state per stage: previous inputs and outputs, newest first.
  float m_fx[MAX_STAGES][4] = {};
  float m_fy[MAX_STAGES][4] = {};
  int m_nHeld = 0;               // samples held, not yet delivered
  std::vector<float> m_forward;  // held samples: forward values, or final where a backward pass has been
  // The backward pass a call left unfinished: its steps to go (down to the first held sample),
  // the samples below which it delivers, its state per stage.
  int m_nRest = 0;
  int m_nRestDeliver = 0;
  float m_rx[MAX_STAGES][4] = {};
  float m_ry[MAX_STAGES][4] = {};
};

class CResamplerStereoKernel : public CResamplerKernel {
 public:
  CResamplerStereoKernel(int nSourceRate, int nDestinationRate, int nOrder, int nChannel);
};

// The engine. The caller sets the range (first frame, end frame not converted); in port mode
// the range is 0 to INT_MAX and the end of the input ends the stream. Reads fill each block
// until the input ends (0) or fails (-1), so the output does not depend on how the input is
// delivered. Run without an I/O works on the engine's files (file mode: the source is placed
// at the first frame) or its port; Run with an I/O serves previews, tests and benchmarks.
class CResampler : public CSoundEngineBase {
 public:
  // The filter's last call delivers up to three blocks and its overlap.
  enum { BLOCK_FRAMES = 4096, BUFFER_FRAMES = 3 * 4096 + 2000 };

  // The source rate comes from the source's header when there is a source (and again from
  // the input format at every run).
  CResampler(CWnd* pProgressParent, CWaveFile* pSource, CWaveFile* pDest, int nDestinationRate, int nOrder,
             BOOL bStereo);
  CResampler(int nSourceRate, int nDestinationRate, int nOrder, BOOL bStereo);
  ~CResampler() override;
  CResampler(const CResampler&) = delete;
  CResampler& operator=(const CResampler&) = delete;

  // Without a call-back the run shows the progress window on the progress parent, whose
  // Cancel stops it. In file mode the source's read-ahead and both files' parking are off
  // for the run and restored after it.
  int Run(int nReserved, RESAMPLECALLBACK pCallback, int nOutputCount = -1);
  // Returns RESAMPLE_COMPLETE, _STOPPED (by the call-back), _SHORT_READ (the source
  // failed), _SHORT_WRITE or _BAD_FORMAT. A negative output count is derived from the range.
  int Run(CEngineIO& io, RESAMPLECALLBACK pCallback, int nOutputCount = -1);
  // New rate and filter while the engine runs (the caller holds the engine lock); a rate of 0 or
  // below is ignored.
  void SetRates(int nDestinationRate, int nOrder);
  static int ConversionKind(int nSource, int nDestination);

  int m_nFirstFrame = 0;
  int m_nEndFrame = 0x7fffffff;
  // Kind of the last block's conversion and whether it ran the low-pass before (-1),
  // after (+1) or not at all (0); for inspection.
  int m_nLastKind = -1;
  int m_nLastFilter = 0;

 protected:
  // Run on the engine's files or port, with the progress window when there is no call-back.
  int RunOwn(RESAMPLECALLBACK pCallback, int nOutputCount, BOOL bCDFormat);
  int RunBlocks(CEngineIO& io, RESAMPLECALLBACK pCallback, CDspProgress* pProgress, int nOutputCount,
                BOOL bCDFormat);
  // A run's progress through its blocks.
  struct RUN {
    BOOL bCDFormat = FALSE;
    int nOutputCount = 0;
    BOOL bSmallOutput = FALSE;  // no low-pass for 100 output frames or fewer
    BOOL bFirst = TRUE, bEnded = FALSE;
    BOOL bNoRoom = FALSE;  // this block reads nothing: the kept frames fill the input buffer
    LONGLONG nRead = 0;
    int nKept = 0, nWritten = 0, nIdle = 0;
  };
  // A block's conversion as the rates stand at its start.
  struct BLOCKPLAN {
    double ratio = 1.0;
    int kind = CONVERT_GENERAL;
    BOOL bPre = FALSE, bPost = FALSE;  // the low-pass before or after the conversion
    BOOL bPassThrough = FALSE;         // CD format from 44.1 kHz: the frames as they are
  };
  // The rates, the kernels and the output count (from the range when negative) for a run;
  // false for a format the engine cannot take.
  bool StartRun(CEngineIO& io, int& nOutputCount, BOOL bCDFormat);
  BLOCKPLAN PlanBlock(const RUN& run);
  // Fills a block from the input (nGot frames, 0 at its end); false when the input failed.
  bool ReadBlock(CEngineIO& io, RUN& run, const BLOCKPLAN& plan, int& nGot);
  // The block's frames ready for conversion at the front of the input buffer; returns their count.
  int StageBlock(RUN& run, const BLOCKPLAN& plan, int nGot);
  // Converts the frames; returns the results (nResult frames), bLast for the low-pass's last call.
  const SHORT* ConvertBlock(const BLOCKPLAN& plan, int nConv, BOOL bHadLead, BOOL bLast, int& nConsumed,
                            int& nResult);
  void KeepUnconsumed(RUN& run, const BLOCKPLAN& plan, int nConv, int nConsumed);
  // The zero-phase low-pass of every kernel over interleaved frames (virtual for tests that
  // deliver its output in other lumps).
  virtual void FilterKernels(const SHORT* pIn, int nCount, SHORT* pOut, int& nDelivered, BOOL bLast,
                             BOOL bWhole = FALSE);
  // Writes converted frames (the kernels' channels); returns the frames taken.
  virtual int WriteFrames(CEngineIO& io, const SHORT* pFrames, int nFrames);

  CSoundEngineIO m_io{*this};
  CWnd* m_pProgressParent = nullptr;
  std::unique_ptr<CResamplerKernel> m_pKernels[2];
  int m_nSourceRate;
  int m_nDestinationRate;
  int m_nOrder;
  int m_nChannels;
  std::vector<SHORT> m_input, m_output, m_filter;
};

// Resamples a whole wave file into another at a new rate: the destination is emptied and
// given the source's format at that rate. Returns the result of CResampler::Run
// (RESAMPLE_SHORT_READ for a source without a valid header, RESAMPLE_SHORT_WRITE when the
// destination cannot be prepared).
int ResampleFile(CWaveFile* pSource, CWaveFile* pDest, int nDestinationRate, int nOrder,
                 RESAMPLECALLBACK pCallback, int nOutputCount);
