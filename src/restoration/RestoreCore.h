// CRestoreCore: the per-channel core of the DeClick and ReTouch engines.
#pragma once

#include "platform/base/WinTypes.h"
#include "restoration/RunInterpolator.h"

#include <algorithm>
#include <cstddef>

// The per-channel DeClick/ReTouch core: adaptive AR(4) model, outlier test and
// model-update schedule, fixed-lag state-space interpolator, alarm control,
// pulse analysis, large-block repair and the emission of restored samples.
// The mono engine runs one; a stereo pair runs one per channel. All state
// lives in arrays carved from one zero-filled allocation; Step does no
// allocation and no virtual call.
//
// Symbols of the algorithm and where they live:
//   n, F, E   loop index, its first value (read start S + 2047) and the loop end
//             (m_nFirst, m_nReadStart, m_nLoopEnd).
//   a, m_a    the AR(4) model's coefficients; m_aStable the last stable set.
//   x, xp     the interpolator's state (x[0] the newest sample that entered it)
//             and the predicted state; both level-removed and pre-emphasised.
//   m_L       state length: P + 1 with no alarm open, one more per alarm sample.
//   m_o       ring origin of the state covariance: entry i of the state sits in
//             row (m_o + i) & SMASK.
//   m_g       innovation factor: predicted variance of the newest entry plus R.
//   m_fR      R, the observation noise (smoothing); 0 means exact observations.
//   e, m_fErr prediction error of the current sample; m_fEps the correction of
//             x[0] that adapts the model.
//   The five rings of CRings, all advancing once per index:
//     look   pre-emphasised inputs, the newest at m_li; the sample restored is
//            LOOKAHEAD behind it;
//     level  the model level of each sample when it entered the interpolator;
//     pulse  the pulse flags of the analysis, aligned with look;
//     proc   the samples that left the look-ahead, for the re-run of an alarm;
//     alarm  per sample: ALARM_UNKNOWN (interpolated), ALARM_PULSE,
//            ALARM_RUN (in a run filled whole);
//     past   the processed samples of the last RING indexes, for the runs
//            filled whole.
//
// Sources by concern: RestoreCore.cpp (buffers, start, per-sample loop),
// RestoreCoreSteady.cpp (the steady loop), RestoreCoreAlarm.cpp (closing an
// alarm), RestoreCoreModel.cpp (AR model), RestoreCoreInterpolator.cpp
// (covariance), RestoreCorePulses.cpp (pulse analysis), RestoreCoreBlocks.cpp
// (large blocks), RestoreCoreRuns.cpp (bursts and marked runs filled whole,
// and what counts as a burst); RestoreCoreSteps.h holds the kernels and
// inline steps.
class CRestoreCore {
 public:
  enum {
    N = 128,      // state capacity
    P = 4,        // AR order
    SMASK = 127,  // short rings
    RING = 2048,  // long rings
    RMASK = 2047,
    LOOKAHEAD = 2047,  // samples read before the restored one
    FRAME = 1024,      // pulse-analysis frame
    HALF = 512,
    MIN_PERIOD = 50,
    MAX_PERIOD = 300,  // maximum pulse period
    MAX_PAIRS = 40,
    MIN_PULSES = 5,
    BLOCK_TAIL = 10,
    MIN_BLOCK = BLOCK_TAIL + 6,  // the shortest run of block marks tracked as a large block
    BLOCK_GUARD = 100,
    MAX_LAG = 500,
    BOUND_REACH = 32,  // older samples that bound an alarm's fill
    LAG_WINDOW = 200,
    HIST = 304,  // distances 48 .. 303 are summed
    LINE = FRAME + HIST + 16,
    WARM_UP = 300  // indexes after the first before the outlier test marks a sample unknown
  };
  // Flags of the alarm ring, per sample.
  enum { ALARM_UNKNOWN = 0x01, ALARM_PULSE = 0x02, ALARM_RUN = 0x04 };
  // Bits of a detection byte: a repaired (or marked) sample, a sample of a
  // large block and a pulse, of the left (mono) channel and of the right.
  enum : BYTE {
    MARK_ALARM = 0x02,
    MARK_BLOCK = 0x04,
    MARK_ALARM_RIGHT = 0x08,
    MARK_BLOCK_RIGHT = 0x10,
    MARK_PULSE = 0x40,
    MARK_PULSE_RIGHT = 0x80
  };

  CRestoreCore();
  ~CRestoreCore();
  CRestoreCore(const CRestoreCore&) = delete;
  CRestoreCore& operator=(const CRestoreCore&) = delete;

  // Work buffers, zero-filled; m_nAllocBudget counts allocations before one fails (tests).
  BOOL Allocate();
  void Free();

  // Settings (SetParameters of the engines).
  int m_nMaxAlarm = 50;
  float m_fR = 0.0f;
  float m_fThreshold = 3.5f;
  float m_fPulseThreshold = 10.0f;
  float m_fPulseAnalysisThreshold = 3.5f;
  float m_fVarForget = 0.98f;
  float m_fPfThreshold = 0.4f;
  BOOL m_bPostFilter = TRUE;
  float m_fPfStepDown = -0.005f;
  float m_fPfStepUp = 0.0005f;
  float m_fPreEmphasis = 0.0f;
  BOOL m_bPulseMode = TRUE;
  BOOL m_bDetectionOff = FALSE;
  BOOL m_bSecondOutput = FALSE;
  BOOL m_bLargeBlocks = FALSE;
  int m_nLargeBlockMode = 0;
  BOOL m_bReTouch = TRUE;       // the ReTouch loop and pulse-analysis variant
  BOOL m_bRepairMarks = FALSE;  // the marks decide which samples are repaired

  // Detection bits of the channel.
  BYTE m_bitAlarm = MARK_ALARM;
  BYTE m_bitBlock = MARK_BLOCK;
  BYTE m_bitPulse = MARK_PULSE;

  // Emission targets: sample k goes to pOut[k * nStride + nOffset].
  SHORT* m_pOut = nullptr;
  SHORT* m_pOut2 = nullptr;
  BYTE* m_pFlags = nullptr;
  int m_nStride = 1;
  int m_nOffset = 0;
  int m_ob = 0;  // output index
  int m_fb = 0;  // flag index
  LONG m_nOutCounter = 0, m_nDetCounter = 0;
  LONG m_nWinLo = -1, m_nWinHi = 0x7fffffff;
  BOOL m_bWriteFlags = TRUE;

  // Run state that the drivers read.
  LONG m_nInterventions = 0;
  LONG m_nBoundedFills = 0;  // alarms whose fill left the signal's range (straight-line fill)
  LONG m_nLongAlarms = 0;    // alarms that reached the maximum alarm length
  LONG m_nKeptAlarms = 0;    // of those, detected ones whose samples were kept as read
  LONG m_nRunFills = 0;      // disturbances and marked runs filled whole (CRunInterpolator)
  LONG m_nFirst = 0;         // F
  LONG m_nReadStart = 0;     // S
  LONG m_nLoopEnd = 0;       // E

  // Starts a run: ring holds the first nRead (<= 2047) raw samples from the
  // read start; pMarks the detection bytes of the same frames in repair-marks
  // mode (else null).
  void Start(const float* pRing, int nRead, const BYTE* pMarks);
  // One loop index n: x is the raw input of frame n, mark its detection byte
  // (repair-marks mode). Returns FALSE after a numerical error.
  BOOL Step(LONG n, float x, BYTE mark);
  // Loop indexes n .. n + nCount - 1 with their inputs at pIn[i * nStride]
  // and marks at pMarks[i] (null: no marks), as Step one by one. Stops after
  // the index whose emission brings the output index to nObLimit. Returns
  // the indexes done; bError is set after a numerical error, whose index is
  // not counted.
  int Run(LONG n, const SHORT* pIn, int nStride, const BYTE* pMarks, int nCount, int nObLimit, BOOL& bError);

  // Pieces exposed for tests.
  static void EstimateAR4(const float* r, float* pCoefficients);
  static void ReflectionToAR(const float* k, float* A);
  static BOOL IsStable(const float* a, int p);
  static int ChooseLag(const float* pSums, int nLags);
  // A detected alarm that ran to the maximum length is an onset when the
  // power after it (over P + 1 samples, or P + 1 + ONSET_REACH where that is
  // larger and the alarm's later half keeps ONSET_FRACTION of its earlier
  // half's power) is at least ONSET_FRACTION of the power inside it and its
  // peak at most ONSET_PEAK times the peak of the SMOOTH_REACH samples after it.
  static constexpr double ONSET_FRACTION = 0.25;
  static constexpr float ONSET_PEAK = 2.0f;
  // Nor is it an onset when the mean square of the second difference over its
  // earlier half is ONSET_ROUGH times that of the signal after it (a click
  // where a smooth, loud swing starts): only that rough start is filled.
  static constexpr double ONSET_ROUGH = 8192.0;
  enum { ONSET_REACH = 32 };
  // Nor is it an onset where it holds a click: a second difference
  // ONSET_SPIKE times the median one of the signal after it, where the signal
  // before it is at least 1 / ONSET_SPIKE_QUIET as rough as that after, or
  // ONSET_SPIKE_LOUD times wherever (HoldsSpike).
  static constexpr double ONSET_SPIKE = 2048.0;
  static constexpr double ONSET_SPIKE_QUIET = 16.0;
  static constexpr double ONSET_SPIKE_LOUD = 131072.0;
  // In an alarm that ran to the maximum length only the samples within
  // SPLIT_REACH of one whose squared second difference is SPLIT_ROUGH times
  // that of the smoother side are filled; the others are kept as read.
  static constexpr double SPLIT_ROUGH = 90.0;
  enum { SPLIT_REACH = 8 };
  // After an onset whose power is ONSET_RISE times the variance of the
  // SMOOTH_REACH samples before it, the post filter starts again from no
  // smoothing.
  static constexpr double ONSET_RISE = 64.0;
  // A detected alarm of at least SMOOTH_MIN_ALARM samples is kept as read when
  // the mean square of its second difference is at most SMOOTH_FACTOR times
  // that of the SMOOTH_REACH samples on either side, or at most SWING_FACTOR
  // times the variance of its own samples (a slow swing, however loud).
  static constexpr double SMOOTH_FACTOR = 2.0;
  static constexpr double SWING_FACTOR = 0.02;
  // A large block whose samples about their mean are below this share of the
  // sound around it holds no sound: it is a dropout.
  static constexpr double BLOCK_SOUND = 0.01;
  enum { SMOOTH_MIN_ALARM = 8, SMOOTH_REACH = 64 };
  // A fill that moves a sample by LOUD_MOVE or more is not made where the
  // alarm's peak is at most LOUD_PEAK times the peaks of the SMOOTH_REACH
  // samples on either side: its samples are kept as read.
  static constexpr float LOUD_MOVE = 8192.0f;
  static constexpr float LOUD_PEAK = 1.5f;
  // Nor is it made where the change it makes (read less fill) is smooth: the
  // mean square of its second difference at most PULSE_ROUGH times its own,
  // or PULSE_ROUGH_LOUD times where the alarm's peak is at most PULSE_PEAK
  // times the louder side's; in either case at most PULSE_SIDE_ROUGH times
  // as rough as the signal on either side (or at most PULSE_SMOOTH times its
  // own), and the alarm's peak at most PULSE_PEAK_MAX times the louder side's.
  static constexpr double PULSE_ROUGH = 0.3;
  static constexpr double PULSE_ROUGH_LOUD = 0.4;
  static constexpr float PULSE_PEAK = 1.6f;
  static constexpr double PULSE_SIDE_ROUGH = 10.0;
  static constexpr double PULSE_SMOOTH = 0.02;
  static constexpr float PULSE_PEAK_MAX = 3.5f;
  // Nor is it made where the alarm of at least 4 samples is a voice's first
  // pulse: the variance of the SMOOTH_REACH samples before it between
  // VOICE_QUIET_MIN and VOICE_QUIET_MAX of its power, the VOICE_REACH samples
  // after it keeping VOICE_GOES_ON of its power with a peak at least 1 /
  // LOUD_PEAK of its own, and its roughness (mean square of the second
  // difference over the mean square) at most VOICE_ROUGH times that of the
  // SMOOTH_REACH samples after it.
  static constexpr double VOICE_QUIET_MIN = 0.025;
  static constexpr double VOICE_QUIET_MAX = 0.15;
  static constexpr double VOICE_GOES_ON = 0.3;
  static constexpr double VOICE_ROUGH = 24.0;
  enum { VOICE_REACH = 48 };
  // The burst test's settings; what counts as a burst is said once, at
  // PlanBurst (RestoreCoreRuns.cpp).
  static constexpr double BURST_ERROR = 5.0;         // a loud error, in deviations of those before
  static constexpr double BURST_AFTER_ERROR = 4.0;   // errors after a burst settled: their variance before
  static constexpr double BURST_ROUGH = 64.0;        // a burst's roughness over the sound's after it
  static constexpr double BURST_NOISE = 1.0;         // the least roughness of noise
  static constexpr double MEDIAN_SQUARE = 0.455;     // the median of a squared unit normal
  static constexpr double BURST_BACK = 32.0;         // noise against the sound after it (NoiseAgainstAfter)
  static constexpr double BURST_EDGE = 64.0;         // where its roughness ends: over the sound's before
  static constexpr double BURST_EDGE_INSIDE = 32.0;  // and within this share of its own (RoughEnd)
  enum {
    BURST_REACH = 8,       // times the maximum alarm length: how far the errors may stay loud
    BURST_QUIET = 32,      // quiet errors that end a burst
    BURST_AFTER = 256,     // samples after a burst that its end is weighed against
    BURST_SIDE = 256,      // samples before it whose errors set the scale
    BURST_TAIL = 8,        // samples filled past its end, over its decay
    BURST_FIT = 100,       // samples after it that a model backwards is fitted to
    BURST_MIN_ALARM = 40,  // the shortest alarm below the maximum length tested as a burst (RepairLongAlarm)
    BURST_NEAR = 64        // windows on either side whose errors weigh a burst's samples as read (Repair)
  };
  // Bends of a fill from its chord up to this size always pass.
  static constexpr float BEND_FLOOR = 64.0f;
  // The outlier test: the error exceeds the factor times the expected deviation
  // sqrt(fVar) (fVar: the error variance times the innovation factor).
  static inline BOOL IsOutlier(float fVar, float fErr, float fFactor);

  // Test hooks: freeze the AR model, or read the model and the last output state.
  BOOL m_bFreezeModel = FALSE;
  // FALSE: Run takes every index through Step (the reference road).
  BOOL m_bSteadyLoop = TRUE;
  // Builds of the steady state by instruction set. m_nIsa is the newest the
  // processor has (SupportedIsa); tests lower it to run the other builds.
  enum { ISA_GENERIC = 0, ISA_AVX2 = 1, ISA_AVX512 = 2, ISA_COUNT = 3 };
  static int SupportedIsa();
  int m_nIsa = ISA_GENERIC;
  // The build that runs: m_nIsa within what the processor has.
  int Isa() const { return std::min(std::max(m_nIsa, 0), SupportedIsa()); }
  float m_a[P] = {};
  float m_aStable[P] = {};
  float m_fErrVar = 0.0f;
  float GetForgetting() const { return m_fLambda; }
  float GetLevel() const { return m_fLevel; }
  // Test hook (after Allocate): pairs candidates at frame positions pPos
  // (0 .. FRAME - 1, rising) with signs pSign (+1 or -1) as the pulse analysis
  // does at the end of a frame, and copies the frame's flags to pFlags.
  void PairCandidates(const SHORT* pPos, const SHORT* pSign, int nCount, WORD* pFlags);
  int m_nLastPeriod = 0;  // period chosen by the last large-block search (0 none)
  LONG m_nLastShift = 0;

 private:
  BOOL StepFront(LONG n, float x, BYTE mark, float& s);
  void StepBack(LONG n, float s);
  BOOL IsSteady(LONG n) const;
  // Kinds of the steady loop: a sum of these bits.
  enum { KIND_RETOUCH = 1, KIND_POST_FILTER = 2, KIND_PULSE = 4, KIND_SMOOTH = 8, KIND_COUNT = 16 };
  template <int kKind, int kIsa>
  int SteadyRun(LONG n, const SHORT* pIn, int nStride, int nCount, int nObLimit, BOOL& bError);
  // The steady loop's settings and state in locals, and its steps.
  struct CSteadySettings;
  struct CSteadyState;
  template <bool kPulse>
  int SteadyLimit(int nCount, int nObLimit, BOOL bOutIn, BOOL bFlagsIn) const;
  template <bool kPulse>
  int SteadyEnd(LONG n, int nDone, int nEnd, const CSteadyState& z);
  typedef int (CRestoreCore::*SteadyRunFn)(LONG, const SHORT*, int, int, int, BOOL&);
  static const SteadyRunFn s_steadyRuns[ISA_COUNT][KIND_COUNT];
  void ResetModel();
  inline void PredictionError(float v);
  inline void ShiftRegressor(int L);
  void PredictState(int L);
  void UpdateCovariance(int L);
  inline void UpdateState(int L);
  void SaveSnapshot();
  void RestoreSnapshot();
  inline void UpdateAR4Gain(float p0, float p1, float p2, float p3);
  void UpdateAR4Coefficients();
  static void KeepStable(float* a, float* aStable, BOOL bRestore);
  inline BOOL DetectOutlier();
  inline void UpdateErrorVariance();
  inline void UpdateAlarmCounters();
  void CloseAlarm(LONG n);
  void Fill(int A, int c);
  void BoundFill(int A);
  void BoundSpans(int A);
  BOOL BendsTooFar(int A);
  double Power(int nFirst, int nLast);
  BOOL IsOnset(int A);
  BOOL HoldsSpike(int A);
  int RoughStart(int A);
  BOOL KeepSmoothStretches(int A);
  BOOL RisesFromQuiet(int A);
  double QuietBefore(int A);
  BOOL IsSmooth(int A);
  BOOL IsOverload(int A);
  BOOL MovesWithinLoudness(int A);
  BOOL RemovesSmoothPulse(int A);
  void SidePeaks(int A, float& fBefore, float& fAfter);
  float FillMove(int A, float& fPeak);
  int SamplesAfter(float* v, int nCount);
  static double Roughness(const float* v, int n);
  double RunRoughness(int pFirst, int nCount) const;
  double SideRoughness(int A);
  BOOL StartsVoice(int A);
  void KeepSource(int A);
  void PlanBurst(LONG n);
  BOOL RepairLongAlarm(LONG n, int A);
  BOOL NoiseAgainstAfter(int nFirst, int nLast, int pAfter) const;
  int RoughEnd(int nFirst, int nLast, int pBefore) const;
  void PlanMarkedRun(LONG n);
  void PlanLargeBlock(LONG n);
  // What a fill is for: a burst is filled whole and the current sample is already the newest of the
  // processed and past rings; a marked run keeps the sound it still carries (Repair).
  enum class RunFill { burst, markedRun };
  BOOL FillRun(LONG n, int nFirst, int nLast, RunFill kind);
  float RunSample(int p) const;
  inline void Emit(int i, float level, WORD flags, BOOL bRegular);
  void AdaptPostFilter();
  inline void AnalyzeSample(float y, LONG n);
  void AnalyzeBlock(int nCount);
  void BuildPeriodHistogram();
  void EndHalfFrame();
  void TrackLargeBlock(LONG n, BYTE mark);
  void RepairLargeBlock(LONG n, float& s, WORD& pulse);
  void StoreBlockResidual(float v);
  void InterpolateBlockLevel(LONG n);

  static constexpr int PSLOT = N + 4;  // a covariance column: N ring rows and the spill of a vector
  float& Pr(int row, int col) { return m_P[(col & (P - 1)) * PSLOT + (row & SMASK)]; }

  void* m_pMemory = nullptr;

  // Model.
  float m_D[P] = {}, m_U01 = 0, m_U02 = 0, m_U12 = 0, m_U03 = 0, m_U13 = 0, m_U23 = 0;
  float m_b[P] = {};
  float m_fInvAlpha = 0.0f;
  float m_fLambda = 1.0f;
  float m_fLevel = 0.0f;
  float m_fPrevIn = 0.0f;
  float m_fPred = 0.0f, m_fErr = 0.0f;

  // Interpolator.
  // The covariance, ring-indexed by row and column: its lower triangle, and
  // the upper one in the first P rows. Only its first P columns are ever
  // read: column c lives in slot c & 3, a ring of N rows, and the slot of
  // the column that leaves the first P at a prediction takes the new one.
  float* m_P = nullptr;       // P x PSLOT
  float* m_Psave = nullptr;   // (P + 2) x P snapshot
  float* m_x = nullptr;       // N
  float* m_xp = nullptr;      // N + 1
  float* m_K = nullptr;       // N
  float* m_xpSave = nullptr;  // N
  int m_o = 1;
  int m_L = 5;
  float m_g = 1.0f;
  float m_fEps = 0.0f;
  BOOL m_bUnknown = FALSE;
  BOOL m_bLongAlarm = FALSE;  // the open alarm reached the maximum length
  BOOL m_bRunAlarm = FALSE;   // the open alarm lies in a run filled whole
  LONG m_nRunStart = 0;       // the first index of the run filled whole
  LONG m_nRunEnd = -1;        // its last index
  LONG m_nRunSeen = -1;       // the last index of the marked run last examined
  int m_nRoughStart = 0;      // the rough start of a long alarm that is no onset
  WORD m_ext[6] = {};
  int m_nExtPos = 0;
  int m_nExtSum = 0;

  // Detection and schedule.
  float m_fErrVarSlow = 0.0f;
  WORD m_wPulse = 0;
  BOOL m_bOutlier = FALSE;
  BOOL m_bModelUpdate = TRUE;
  int m_nCycle = 0, m_nHold = 0;

  // Rings.
  // The rings that every index touches, at fixed distances from one another.
  struct CRings {
    float look[RING];   // pre-emphasised inputs
    float level[RING];  // levels
    WORD pulse[RING];   // pulse flags
    float proc[N];      // processed samples
    WORD alarm[N + 1];  // alarm flags
    float past[RING];   // processed samples, the current one in the look-ahead's slot
  };
  CRings* m_rings = nullptr;
  WORD* m_detRing = nullptr;  // 2048 marks
  int m_li = 0, m_di = 0, m_pi = 0, m_ai = 0;
  // The state length of an alarm that has reached the maximum length.
  int FullAlarmState() const { return m_nMaxAlarm + P + 1; }
  // The level ring runs two ahead of the look-ahead ring.
  int LevelIndex() const { return (m_li + 2) & RMASK; }
  // The processed sample i back from the newest, less its level.
  float LevelFree(int i) const
  {
    return m_rings->proc[(m_pi - i) & SMASK] - m_rings->level[(LevelIndex() - i) & RMASK];
  }
  // The look-ahead sample j past the newest, less the current level.
  float LookFree(int j) const { return m_rings->look[(m_li + 1 + j) & RMASK] - m_fLevel; }
  BYTE m_curMark = 0;

  // Emission.
  float m_fBeta = 0.0f, m_fNorm = 1.0f, m_fMeasure = 0.0f;
  float m_H[4] = {};
  float m_fPrevOut = 0.0f, m_fPrevOut2 = 0.0f;

  // Pulse model.
  float m_pl = 0.0f, m_u[4] = {}, m_c[4] = {}, m_cStable[4] = {};
  float m_fPower = 0.0f, m_fEnergy = 1.0f;
  float m_Q[16] = {};
  int m_j = 1023;
  SHORT* m_candSign[2] = {};  // 512 each
  SHORT* m_candPos[2] = {};
  int m_nCand[2] = {};
  SHORT* m_timePos = nullptr;     // 1024: the frame's positive candidates' times
  SHORT* m_timeNeg = nullptr;     // 1024: the negative ones
  signed char* m_line = nullptr;  // LINE: sign by time, zero between calls
  WORD* m_frameFlags = nullptr;   // 1024
  BOOL m_bFrameFlagged = FALSE;   // a flag is set in m_frameFlags
  SHORT* m_hist = nullptr;        // HIST: pair sums by distance

  // Large blocks.
  float* m_res0 = nullptr;
  float* m_sig0 = nullptr;
  float* m_coef0 = nullptr;  // coef: 4 x 2048
  WORD* m_pulse0 = nullptr;
  float* m_res1 = nullptr;
  float* m_sig1 = nullptr;
  float* m_coef1 = nullptr;
  int m_r0 = 0, m_r1 = 0;
  float m_h[4] = {};
  BOOL m_bTracking = FALSE, m_bInBlock = FALSE, m_bBlockSeen = FALSE, m_bNewestInBlock = FALSE;
  LONG m_nBlockStart = 0, m_nBlockEnd = 0, m_nTrackEnd = 0, m_nGuardEnd = 0, m_nNextDist = 0;
  LONG m_nShift = 0;
  float m_m[4] = {};
  float m_fStartLevel = 0.0f, m_fEndLevel = 0.0f;
  float* m_lagSums = nullptr;  // MAX_LAG + 1

  // Runs filled whole.
  CRunInterpolator m_runFill;
  float* m_runBuf = nullptr;  // CRunInterpolator::MAX_COUNT

 public:
  int m_nAllocBudget = -1;  // -1: no limit
};
