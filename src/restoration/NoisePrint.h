// Noiseprints: the noise profile of a recording that DeNoise works against. A print holds the
// AR(20) noise models of each channel per FFT size, the format of the source recording and one
// curve set for mono or three for stereo (averaged, left, right), each with five measured
// spectrum curves and five model curves (the DeNoise reference), one per FFT size.
#pragma once

#include <cstring>
#include <vector>

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"
#include "ui/GraphCurve.h"

class CArchive;
class CFile;
class CWaveView;

#pragma pack(push, 1)
struct CNoiseModel {
  SHORT m_nValid;
  float m_fLevel;
  float m_a[20];
  float m_reserved[2];

  CNoiseModel() { Clear(); }
  void Clear();
  // The coefficients through a copy: in the packed record they are not aligned for float access.
  void GetPredictor(float a[20]) const { std::memcpy(a, m_a, sizeof m_a); }
  void SetPredictor(const float a[20]) { std::memcpy(m_a, a, sizeof m_a); }
};
static_assert(sizeof(CNoiseModel) == 94, "noise model record is 94 bytes");

// The raw block of a print, stored byte for byte.
struct NOISEPRINTRAW {
  SHORT nVersion;
  char szName[32];
  char szSource[256];
  LONG nRangeStart;
  LONG nRangeEnd;
  SHORT nReserved;
  SHORT bMono;
  CNoiseModel left[5];
  CNoiseModel right[5];
  LONG nSampleRate;
  SHORT nBits;
  SHORT nChannels;
  SHORT bHasSample;
  LONG nSampleNumber;
  BYTE reserved[242];
};
static_assert(sizeof(NOISEPRINTRAW) == 1498, "noiseprint raw block is 1498 bytes");
#pragma pack(pop)

enum {
  NOISEPRINT_SIZES = 5,
  NOISEPRINT_MAX_SETS = 3,
  NOISEPRINT_NAME_MAX = 31,
  NOISEPRINT_MAX_POINTS = 2048
};

// FFT sizes and model lengths of the noiseprint code, by size index 0..4.
inline int NoisePrintFFTSize(int s)
{
  return 128 << s;
}
inline int NoisePrintModelLength(int s)
{
  return s == 0 ? 256 : (128 << s);
}

// The program-wide models of the last estimation.
struct CCurrentNoiseModels {
  CString m_strSource;
  CNoiseModel m_left[5];
  CNoiseModel m_right[5];
  SHORT m_bLoaded = 0;
  LONG m_nStart = -1;
  LONG m_nEnd = -1;
  SHORT m_bMono = 1;
};
CCurrentNoiseModels& GetCurrentNoiseModels();

// The print-channel switch of the DeNoise dialog: set for its Left or Right choice on a stereo
// print (DeNoise then uses set 1 for the left and set 2 for the right channel).
extern int& g_nNoisePrintChannelSwitch;

class CNoisePrintBase {
 public:
  CNoisePrintBase();
  CNoisePrintBase(const CNoisePrintBase&) = default;
  CNoisePrintBase& operator=(const CNoisePrintBase&) = default;
  virtual ~CNoisePrintBase() = default;

  virtual BOOL Read(CArchive& ar);
  virtual BOOL Write(CArchive& ar);

  // Copies the current noise models into the print and takes the format of the recording they
  // came from (the source view; 16 bits, 22050 Hz, mono without one).
  void LoadSettings(const CWaveView* pSource = nullptr);
  // The reverse; sets the print-loaded flag.
  void StoreSettings() const;

  CString GetName() const;
  // FALSE (and the name unchanged) for a name longer than the 31 characters the field holds.
  BOOL SetName(const char* pszName);

  NOISEPRINTRAW m_raw;
};

// Why a print stream was refused.
enum class NoisePrintError {
  none,
  notAPrint,      // an export file without the 7 bytes "ORVANPT"
  shortStream,    // the stream ends inside a field
  badVersion,     // a version outside 33..39
  badName,        // the name or source without its terminator
  badChannels,    // a channel count other than 1 or 2
  badRate,        // a rate outside 1..1000000
  badModel,       // a model in use with a level or coefficient out of range
  badLayout,      // the curve part's channels or set count out of range
  badCurveCount,  // a curve count outside 0..5
  badCurve,       // a curve whose counts or values are out of range
};

// Why a stream was refused and the file offset of the field (or curve) where it was found.
struct NoisePrintFault {
  NoisePrintError error = NoisePrintError::none;
  LONGLONG nOffset = 0;
};

class CNoisePrint : public CNoisePrintBase {
 public:
  enum { CURRENT_VERSION = 39 };

  CNoisePrint();
  CNoisePrint(const CNoisePrint& other);
  CNoisePrint& operator=(const CNoisePrint& other);

  // The stream format. Read checks every count, size and name, reads into a separate print and
  // changes this one only when the whole stream was good; FALSE otherwise.
  BOOL Read(CArchive& ar) override;
  BOOL Write(CArchive& ar) override;
  // Why the last Read or ReadExportFile refused its stream (none after a good one). No message.
  const NoisePrintFault& GetReadFault() const { return m_readFault; }

  // ".npt" export files: the 7 bytes "ORVANPT" and one stream.
  enum EImport { IMPORT_OK = 0, IMPORT_NOT_A_PRINT = 1, IMPORT_DAMAGED = 2 };
  EImport ReadExportFile(CFile& file);
  BOOL WriteExportFile(CFile& file);

  void Rebuild(int nSet = -1);
  void RebuildCurves(int nSet = -1);
  void OffsetCurves(double dOffset);
  void Resample(int nReference);
  // The built-in default print adapted to a format; FALSE when it cannot be read.
  BOOL LoadDefault(const WAVEFORMATEX& header, int nSet = -1);

  // Spectrum curves of every set from the view's block; FALSE when a spectrum job failed.
  BOOL ComputeFromSelection(CWaveView& view);
  // With compute: takes the view's format and computes the spectra first; then derives the model
  // curves of the sets from their spectrum curves.
  BOOL Take(CWaveView* pView, BOOL bCompute, int nSet = -1);

  // The set a channel of a recording uses (0, or 1 and 2 with the channel switch on a stereo print).
  int SetForChannel(int nChannel, BOOL bStereoRecording, int nSwitch) const;
  const CGraphCurve* ModelCurve(int nSet, int nSize) const;

  int m_nChannels = 1;
  int m_nSets = 0;
  std::vector<CGraphCurve> m_spectrum[NOISEPRINT_MAX_SETS];
  std::vector<CGraphCurve> m_model[NOISEPRINT_MAX_SETS];
  int m_bDefaultOrigin = 0;
  int m_bSpectrumOrigin = 0;

 private:
  // Throws a NoisePrintFault for a refused stream; `at` follows the field being read.
  void ReadUnchecked(CArchive& ar, NoisePrintFault& at);
  NoisePrintFault m_readFault;
};

CNoisePrint& GetCurrentNoisePrint();
// Forgets the current print, its models and its name: a new run of the program starts without a
// print. Owning thread, while no engine runs.
void ForgetCurrentNoisePrint();
