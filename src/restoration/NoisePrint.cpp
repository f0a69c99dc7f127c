/*
 * Keeps a noise print: a fixed record of fitted noise models, plus spectrum and model curves at
 * several sizes. A mono print has one set of curves, a stereo one three: average, left and right.
 * Curves come from the record's models (Rebuild), from a measured selection (Take), from a stream
 * (Read) or from the built-in print (LoadDefault). Read and Write must agree on the order of the
 * parts, and the version number tells which parts a stream holds. The current models and the
 * current print are shared by the whole program.
 */
#include "restoration/NoisePrint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "dsp/SpectralEstimator.h"
#include "dsp/SpectrumJob.h"
#include "dsp/WaveView.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/base/Resource.h"
#include "restoration/DeHissMessages.h"
#include "restoration/NoisePrintEstimate.h"
#include "ui/RememberedChoices.h"

// A reference into the remembered choices, so assigning to it changes the remembered value itself.
int& g_nNoisePrintChannelSwitch = RememberedChoices().nNoisePrintChannelSwitch;

namespace {

// Seven bytes without a terminator, so they are compared and written by count, not as a string.
const char g_szMagic[7] = {'O', 'R', 'V', 'A', 'N', 'P', 'T'};
enum { ID_DEFAULT_NOISEPRINT = 362 };

bool HasTerminator(const char* p, size_t n)
{
  return std::memchr(p, 0, n) != nullptr;
}

void SetModelHandles(CGraphCurve& curve, int l)
{
  // Handles sit at the quarters and both ends: 8 points give 0, 2, 4, 6 and 7. The two end handles
  // are locked.
  const int at[5] = {0, l / 4, l / 2, 3 * l / 4, l - 1};
  for (int i = 0; i < 5; ++i) curve.AddHandle(std::min(at[i], std::max(l - 1, 0)));
  curve.LockHandle(0, TRUE);
  curve.LockHandle(int(curve.Handles().size()) - 1, TRUE);
}

}  // namespace

void CNoiseModel::Clear()
{
  // Clearing the bytes works only while the model stays plain data, without virtual methods or
  // owning members.
  std::memset(this, 0, sizeof(*this));
}

CCurrentNoiseModels& GetCurrentNoiseModels()
{
  static CCurrentNoiseModels models;
  return models;
}

CNoisePrint& GetCurrentNoisePrint()
{
  static CNoisePrint print;
  return print;
}

void ForgetCurrentNoisePrint()
{
  GetCurrentNoiseModels() = CCurrentNoiseModels();
  GetCurrentNoisePrint() = CNoisePrint();
  CurrentNoisePrintName() = "none";
}

// ---------------------------------------------------------------------------------------------
// CNoisePrintBase

CNoisePrintBase::CNoisePrintBase()
{
  std::memset(static_cast<void*>(&m_raw), 0, sizeof(m_raw));
  // Version 33 is the record alone, which is all this class reads and writes.
  m_raw.nVersion = 33;
}

BOOL CNoisePrintBase::Read(CArchive& ar)
{
  try {
    // Read into a local first, so a short stream leaves m_raw as it was.
    NOISEPRINTRAW raw;
    if (ar.Read(&raw, sizeof(raw)) != sizeof(raw)) return FALSE;
    m_raw = raw;
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

BOOL CNoisePrintBase::Write(CArchive& ar)
{
  try {
    ar.Write(&m_raw, sizeof(m_raw));
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

// Copies from the program's current models into this record; StoreSettings goes the other way.
// Without a view the format is taken as 16 bits, 22050 Hz, mono.
void CNoisePrintBase::LoadSettings(const CWaveView* pSource)
{
  const CCurrentNoiseModels& cur = GetCurrentNoiseModels();
  m_raw.nRangeStart = cur.m_nStart;
  m_raw.nRangeEnd = cur.m_nEnd;
  m_raw.bMono = cur.m_bMono;
  std::copy(cur.m_left, cur.m_left + 5, m_raw.left);
  std::copy(cur.m_right, cur.m_right + 5, m_raw.right);
  std::memset(m_raw.szSource, 0, sizeof(m_raw.szSource));
  const CString& src = cur.m_strSource;
  // A path longer than the field is not stored rather than stored cut.
  if (src.GetLength() < int(sizeof(m_raw.szSource)))
    std::memcpy(m_raw.szSource, (LPCSTR)src, size_t(src.GetLength()));
  m_raw.nBits = pSource ? SHORT(pSource->GetBitsPerSample()) : 16;
  m_raw.nSampleRate = pSource ? LONG(pSource->GetSampleRate()) : 22050;
  m_raw.nChannels = pSource ? SHORT(pSource->GetChannels()) : 1;
}

void CNoisePrintBase::StoreSettings() const
{
  CCurrentNoiseModels& cur = GetCurrentNoiseModels();
  // The length is bounded by the field, because a record read by the base class may hold a path
  // without a terminator.
  cur.m_strSource = CString(m_raw.szSource, int(strnlen(m_raw.szSource, sizeof(m_raw.szSource))));
  cur.m_nStart = m_raw.nRangeStart;
  cur.m_nEnd = m_raw.nRangeEnd;
  cur.m_bMono = m_raw.bMono;
  std::copy(m_raw.left, m_raw.left + 5, cur.m_left);
  std::copy(m_raw.right, m_raw.right + 5, cur.m_right);
  cur.m_bLoaded = 1;
}

CString CNoisePrintBase::GetName() const
{
  return CString(m_raw.szName, int(strnlen(m_raw.szName, sizeof(m_raw.szName))));
}

BOOL CNoisePrintBase::SetName(const char* pszName)
{
  const size_t n = std::strlen(pszName);
  // The limit has to leave room for a terminator in szName, since ReadUnchecked refuses a name
  // without one.
  if (n > NOISEPRINT_NAME_MAX) return FALSE;
  std::memset(m_raw.szName, 0, sizeof(m_raw.szName));
  std::memcpy(m_raw.szName, pszName, n);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CNoisePrint

CNoisePrint::CNoisePrint()
{
  m_raw.nVersion = CURRENT_VERSION;
}

// Goes through the assignment, so that a source of an old version gets its curves rebuilt here
// too.
CNoisePrint::CNoisePrint(const CNoisePrint& other) : CNoisePrint()
{
  *this = other;
}

CNoisePrint& CNoisePrint::operator=(const CNoisePrint& other)
{
  if (this == &other) return *this;
  m_raw = other.m_raw;
  // Before version 34 there are only the models, so the curves are computed from them. Rebuild
  // also raises the copy to the current version.
  if (other.m_raw.nVersion < 34) {
    Rebuild(-1);
    return *this;
  }
  m_nChannels = other.m_nChannels;
  m_nSets = other.m_nSets;
  for (int s = 0; s < NOISEPRINT_MAX_SETS; ++s) {
    // Sets the source does not use are emptied, so no curves of the previous print remain.
    // m_readFault is not copied.
    m_spectrum[s] = s < other.m_nSets ? other.m_spectrum[s] : std::vector<CGraphCurve>();
    m_model[s] = s < other.m_nSets ? other.m_model[s] : std::vector<CGraphCurve>();
  }
  m_bDefaultOrigin = other.m_bDefaultOrigin;
  m_bSpectrumOrigin = other.m_bSpectrumOrigin;
  return *this;
}

namespace {

// Beyond anything 16-bit audio gives: a print holding more is damaged or crafted.
const double kMaxPrintValue = 1e10;

bool IsSaneValue(double v)
{
  return std::isfinite(v) && std::fabs(v) <= kMaxPrintValue;
}

// A model in use has a finite, non-negative level and finite coefficients (read byte-wise: the
// record is packed).
bool IsSaneModel(const CNoiseModel& m)
{
  SHORT nValid;
  float values[21];
  // The record must stay a SHORT flag followed by 21 floats, the level first and then the 20
  // coefficients; another layout would be checked at the wrong places.
  std::memcpy(&nValid, reinterpret_cast<const BYTE*>(&m), sizeof(nValid));
  std::memcpy(values, reinterpret_cast<const BYTE*>(&m) + sizeof(SHORT), sizeof(values));
  // A model not in use may hold whatever bytes it likes.
  if (!nValid) return true;
  for (float v : values)
    if (!IsSaneValue(v)) return false;
  return values[0] >= 0.0f;
}

}  // namespace

// Fills this print as it goes and throws at the first fault, so on failure it is left half read;
// Read therefore calls it on a temporary. The caller's fault record is moved forward before each
// part, so that an exception from the archive can still be tied to a position.
void CNoisePrint::ReadUnchecked(CArchive& ar, NoisePrintFault& at)
{
  using E = NoisePrintError;
  const LONGLONG nBase = LONGLONG(ar.GetLoadPosition());
  at = {E::shortStream, nBase};
  // Field offsets count from where the record begins in the stream, which need not be the start of
  // the file.
  auto refuse = [nBase](E error, size_t nField) { throw NoisePrintFault{error, nBase + LONGLONG(nField)}; };
  if (ar.Read(&m_raw, sizeof(m_raw)) != sizeof(m_raw)) throw at;
  const NOISEPRINTRAW& r = m_raw;
  if (r.nVersion < 33 || r.nVersion > CURRENT_VERSION)
    refuse(E::badVersion, offsetof(NOISEPRINTRAW, nVersion));
  if (!HasTerminator(r.szName, sizeof(r.szName))) refuse(E::badName, offsetof(NOISEPRINTRAW, szName));
  if (!HasTerminator(r.szSource, sizeof(r.szSource))) refuse(E::badName, offsetof(NOISEPRINTRAW, szSource));
  if (r.nChannels < 1 || r.nChannels > 2) refuse(E::badChannels, offsetof(NOISEPRINTRAW, nChannels));
  const LONG nRate = r.nSampleRate;
  if (nRate <= 0 || nRate > 1000000) refuse(E::badRate, offsetof(NOISEPRINTRAW, nSampleRate));
  for (int i = 0; i < NOISEPRINT_SIZES; ++i) {
    if (!IsSaneModel(r.left[i])) refuse(E::badModel, offsetof(NOISEPRINTRAW, left) + i * sizeof(CNoiseModel));
    if (!IsSaneModel(r.right[i]))
      refuse(E::badModel, offsetof(NOISEPRINTRAW, right) + i * sizeof(CNoiseModel));
  }
  // The stream of a version 33 print ends with the record, so nothing more is read and the curves
  // are derived from the models.
  if (r.nVersion < 34) {
    Rebuild(-1);
    m_raw.nVersion = CURRENT_VERSION;
    return;
  }
  LONG channels = 0, sets = 0;
  at.nOffset = LONGLONG(ar.GetLoadPosition());
  ar >> channels >> sets;
  // Checked before the counts are stored or used as loop bounds over the set arrays. No sets at
  // all is allowed.
  if (channels < 1 || channels > 2 || (sets != 0 && sets != 1 && sets != 3))
    throw NoisePrintFault{E::badLayout, at.nOffset};
  m_nChannels = channels;
  m_nSets = sets;
  for (int s = 0; s < sets; ++s) {
    for (std::vector<CGraphCurve>* curves : {&m_spectrum[s], &m_model[s]}) {
      LONG count = 0;
      at = {E::shortStream, LONGLONG(ar.GetLoadPosition())};
      ar >> count;
      // The count is checked before the curves are allocated, so a damaged number cannot ask for a
      // huge array.
      if (count < 0 || count > NOISEPRINT_SIZES) throw NoisePrintFault{E::badCurveCount, at.nOffset};
      curves->assign(size_t(count), CGraphCurve());
      for (CGraphCurve& c : *curves) {
        // A curve that runs short or is out of range is refused at its start.
        at = {E::badCurve, LONGLONG(ar.GetLoadPosition())};
        c.Serialize(ar, NOISEPRINT_MAX_POINTS);
        for (double v : c.Values())
          if (!IsSaneValue(v)) throw at;
      }
    }
  }
  // Version 34 has neither origin flag, 35 has the first and 36 has both; a flag the stream lacks
  // stays 0.
  LONG flag = 0;
  m_bDefaultOrigin = 0;
  m_bSpectrumOrigin = 0;
  at = {E::shortStream, LONGLONG(ar.GetLoadPosition())};
  if (r.nVersion > 34) {
    ar >> flag;
    m_bDefaultOrigin = flag;
  }
  at.nOffset = LONGLONG(ar.GetLoadPosition());
  if (r.nVersion >= 36) {
    ar >> flag;
    m_bSpectrumOrigin = flag;
  }
  m_raw.nVersion = CURRENT_VERSION;
}

BOOL CNoisePrint::Read(CArchive& ar)
{
  // Everything is read into a temporary and assigned only when complete, so a failed read changes
  // nothing here but m_readFault.
  CNoisePrint print;
  NoisePrintFault at;
  try {
    print.ReadUnchecked(ar, at);
  } catch (CArchiveException* e) {
    // The end of the stream inside a curve is a short stream too.
    if (e->m_cause == CArchiveException::endOfFile) at.error = NoisePrintError::shortStream;
    e->Delete();
    m_readFault = at;
    return FALSE;
  } catch (CException* e) {
    e->Delete();
    m_readFault = at;
    return FALSE;
  } catch (const NoisePrintFault& fault) {
    m_readFault = fault;
    return FALSE;
  } catch (const std::bad_alloc&) {
    m_readFault = at;
    return FALSE;
  }
  *this = print;
  // Cleared only after success, so an earlier fault does not outlast a good read.
  m_readFault = {};
  return TRUE;
}

BOOL CNoisePrint::Write(CArchive& ar)
{
  try {
    // A version 33 print has no curve section, matching the early return in ReadUnchecked.
    if (m_raw.nVersion <= 33) {
      ar.Write(&m_raw, sizeof(m_raw));
      return TRUE;
    }
    // All parts are written, so the stored version is the one that has them all.
    NOISEPRINTRAW raw = m_raw;
    // The version is raised in a copy, so m_raw keeps its own.
    raw.nVersion = CURRENT_VERSION;
    ar.Write(&raw, sizeof(raw));
    ar << LONG(m_nChannels) << LONG(m_nSets);
    for (int s = 0; s < m_nSets && s < NOISEPRINT_MAX_SETS; ++s) {
      // Per set, the spectrum curves come before the model curves, each list led by its count,
      // just as ReadUnchecked expects them.
      for (std::vector<CGraphCurve>* curves : {&m_spectrum[s], &m_model[s]}) {
        ar << LONG(curves->size());
        for (CGraphCurve& c : *curves) c.Serialize(ar);
      }
    }
    ar << LONG(m_bDefaultOrigin) << LONG(m_bSpectrumOrigin);
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

CNoisePrint::EImport CNoisePrint::ReadExportFile(CFile& file)
{
  try {
    char magic[7];
    // The mark is taken from the file before the archive is made, so the archive starts at the
    // record itself.
    if (file.Read(magic, 7) != 7 || std::memcmp(magic, g_szMagic, 7) != 0) {
      m_readFault = {NoisePrintError::notAPrint, 0};
      return IMPORT_NOT_A_PRINT;
    }
    CArchive ar(&file, CArchive::load, 4096);
    const BOOL bOk = Read(ar);
    ar.Close();
    return bOk ? IMPORT_OK : IMPORT_DAMAGED;
  } catch (CException* e) {
    e->Delete();
    return IMPORT_DAMAGED;
  }
}

BOOL CNoisePrint::WriteExportFile(CFile& file)
{
  try {
    file.Write(g_szMagic, 7);
    CArchive ar(&file, CArchive::store, 4096);
    if (!Write(ar)) {
      // Closing would still write out the buffered rest of a print that failed; Abort drops it.
      ar.Abort();
      return FALSE;
    }
    ar.Close();
    // Comes after Close, which first hands the archive's buffer to the file.
    file.Flush();
    return TRUE;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

// Takes channels and set count from the record and recomputes the model curves: one channel gives
// one set, two give three. An nSet below 0 means every set; otherwise only that set's curves are
// replaced. Both origin flags are cleared.
void CNoisePrint::Rebuild(int nSet)
{
  m_nChannels = m_raw.nChannels;
  m_nSets = m_raw.nChannels == 1 ? 1 : 3;
  RebuildCurves(nSet);
  m_raw.nVersion = CURRENT_VERSION;
  m_bDefaultOrigin = 0;
  m_bSpectrumOrigin = 0;
}

void CNoisePrint::RebuildCurves(int nSet)
{
  // An nSet beyond the last possible set gives an end below the start, so the loops over sets do
  // nothing.
  const int i0 = nSet < 0 ? 0 : nSet;
  const int i1 = nSet < 0 ? m_nSets - 1 : std::min(nSet, NOISEPRINT_MAX_SETS - 1);
  for (int set = i0; set <= i1; ++set) m_model[set].resize(NOISEPRINT_SIZES);
  const bool mono = m_raw.bMono != 0;
  for (int s = 0; s < NOISEPRINT_SIZES; ++s) {
    const int N = NoisePrintFFTSize(s), L = NoisePrintModelLength(s), l = L / 2;
    CSpectralEstimator est(0, 20, L, 1);
    std::vector<double> left(static_cast<size_t>(l)), right(static_cast<size_t>(l)),
      avg(static_cast<size_t>(l));
    // The level is scaled to the power over L - 20 samples, the frame less the 20 coefficients:
    // for L = 256 it is multiplied by 236. It must be set before ARSpectrum uses the predictor.
    est.m_fErrorPower = float(L - 20) * m_raw.left[s].m_fLevel;
    float a[20];
    m_raw.left[s].GetPredictor(a);
    est.ARSpectrum(L, a);
    for (int k = 0; k < l; ++k) left[size_t(k)] = est.Spectrum()[k];
    // For a mono model right and avg stay zero; they are not used, as each set then takes left.
    if (!mono) {
      est.m_fErrorPower = float(L - 20) * m_raw.right[s].m_fLevel;
      m_raw.right[s].GetPredictor(a);
      est.ARSpectrum(L, a);
      for (int k = 0; k < l; ++k) {
        right[size_t(k)] = est.Spectrum()[k];
        avg[size_t(k)] = (left[size_t(k)] + right[size_t(k)]) / 2;
      }
    }
    for (int set = i0; set <= i1; ++set) {
      const std::vector<double>& src = mono ? left : (set == 0 ? avg : (set == 1 ? left : right));
      // In decibels: a scaled power of 1e12 gives 120 - 111 = 9. The logarithm of 0 is minus
      // infinity, which the floor turns into -120.
      std::vector<double> dB(static_cast<size_t>(l));
      // A model without level gives no power: shown at the bottom of the range.
      for (int k = 0; k < l; ++k)
        dB[size_t(k)] = std::max(-120.0, 10.0 * std::log10(src[size_t(k)] * 5.0 / N) - 111.0);
      CGraphCurve curve;
      curve.SetValues(dB.data(), l);
      curve.SetRange(-120.0, 20.0);
      curve.SetColor(0);
      SetModelHandles(curve, l);
      m_model[set][size_t(s)] = curve;
    }
  }
}

// Shifts the model curves of every set in use; the measured spectra stay as they are.
void CNoisePrint::OffsetCurves(double dOffset)
{
  for (int set = 0; set < m_nSets; ++set)
    for (CGraphCurve& c : m_model[set]) {
      std::vector<double> v = c.Values();
      for (double& x : v) x += dOffset;
      // The display range is saved and put back, so a shift moves the curve within its range and
      // not the range with it.
      const double lo = c.GetMinimum(), hi = c.GetMaximum();
      c.SetValues(v.data(), int(v.size()));
      c.SetRange(lo, hi);
    }
}

// Redraws the other model curves of each set from curve r, each at its own length, keeping its
// range and colour but taking the handles of r. Lengths should be whole multiples of one another,
// as the steps are whole numbers.
void CNoisePrint::Resample(int r)
{
  for (int set = 0; set < m_nSets; ++set) {
    std::vector<CGraphCurve>& curves = m_model[set];
    if (r < 0 || r >= int(curves.size())) continue;
    const CGraphCurve ref = curves[size_t(r)];
    const int m = ref.GetCount();
    if (m < 1) continue;
    for (int k = 0; k < int(curves.size()); ++k) {
      if (k == r) continue;
      CGraphCurve& c = curves[size_t(k)];
      const int n = c.GetCount();
      if (n < 1) continue;
      std::vector<double> v(size_t(n), 0.0);
      if (n < m) {
        // A shorter curve averages groups of points: from 16 points to 4, point 1 is the mean of
        // points 4 to 7.
        const int a = m / n;
        for (int j = 0; j < n; ++j) {
          double sum = 0;
          for (int i = 0; i < a; ++i) sum += ref.GetValue(std::min(j * a + i, m - 1));
          v[size_t(j)] = sum / a;
        }
      } else if (n > m) {
        // A longer curve is interpolated: from 4 points to 8, point 3 lies halfway between points
        // 1 and 2. Past the last reference point the value is held.
        const int cc = n / m;
        for (int j = 0; j < m; ++j) {
          const double a = ref.GetValue(j), b = j + 1 < m ? ref.GetValue(j + 1) : a;
          for (int t = 0; t < cc && j * cc + t < n; ++t) v[size_t(j * cc + t)] = a + (b - a) * t / cc;
        }
      } else {
        v = ref.Values();
      }
      const double lo = c.GetMinimum(), hi = c.GetMaximum();
      const COLORREF colour = c.GetColor();
      CGraphCurve out;
      out.SetValues(v.data(), n);
      out.SetRange(lo, hi);
      out.SetColor(colour);
      for (const CSampleRange& h : ref.Handles()) {
        // Handles move in proportion: 64 of 256 points becomes 256 of 1024. The product is formed
        // in 64 bits and the result kept inside the curve.
        const int pos = out.AddHandle(std::min(int(LONGLONG(h.first) * n / m), n - 1));
        if (h.second) out.LockHandle(pos, TRUE);
      }
      c = out;
    }
  }
}

BOOL CNoisePrint::LoadDefault(const WAVEFORMATEX& header, int nSet)
{
  HRSRC hRes = FindResource(nullptr, MAKEINTRESOURCE(ID_DEFAULT_NOISEPRINT), "Noiseprints");
  if (!hRes) return FALSE;
  const DWORD size = SizeofResource(nullptr, hRes);
  const BYTE* pData = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, hRes)));
  // The resource starts with the seven mark bytes, skipped here without a comparison; something
  // must follow them.
  if (!pData || size <= 7) return FALSE;
  std::vector<BYTE> bytes(pData + 7, pData + size);
  CNoisePrint def;
  {
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load, 4096);
    if (!def.Read(ar)) return FALSE;
  }
  // A print without sets takes over the whole default when no set is named. Otherwise only the
  // chosen sets are replaced, each by set 0 of the default, and the other sets stay.
  if (nSet < 0 && m_nSets == 0) {
    *this = def;
    // A mono default for a stereo file is spread over all three sets, so that average, left and
    // right start out alike.
    if (def.m_nSets == 1 && header.nChannels == 2) {
      m_nSets = 3;
      m_spectrum[1] = m_spectrum[2] = m_spectrum[0];
      m_model[1] = m_model[2] = m_model[0];
      m_raw.nChannels = 2;
      m_nChannels = 2;
    }
  } else if (def.m_nSets > 0) {
    const int i0 = nSet < 0 ? 0 : nSet, i1 = nSet < 0 ? m_nSets - 1 : nSet;
    for (int s = i0; s <= i1 && s < NOISEPRINT_MAX_SETS; ++s) {
      m_spectrum[s] = def.m_spectrum[0];
      m_model[s] = def.m_model[0];
    }
  }
  // The format is that of the file at hand, not the one the default was made from.
  m_raw.nSampleRate = LONG(header.nSamplesPerSec);
  m_raw.nBits = SHORT(header.wBitsPerSample);
  m_raw.nChannels = SHORT(header.nChannels);
  m_raw.bHasSample = 0;
  m_bDefaultOrigin = 1;
  m_bSpectrumOrigin = 0;
  SetName(DeHissLoadString(IDS_NOISEPRINT_DEFAULT));
  return TRUE;
}

int CNoisePrint::SetForChannel(int nChannel, BOOL bStereoRecording, int nSwitch) const
{
  // Separate curves are used only for a stereo recording with the switch on: channel 0 takes set
  // 1, the other set 2. Otherwise both share set 0.
  if (bStereoRecording && nSwitch) return nChannel == 0 ? 1 : 2;
  return 0;
}

const CGraphCurve* CNoisePrint::ModelCurve(int nSet, int nSize) const
{
  if (nSet < 0 || nSet >= m_nSets || nSet >= NOISEPRINT_MAX_SETS) return nullptr;
  if (nSize < 0 || nSize >= int(m_model[nSet].size())) return nullptr;
  // Points into the print's own vector, so it is good only until the curves are resized or
  // replaced.
  return &m_model[nSet][size_t(nSize)];
}

BOOL CNoisePrint::ComputeFromSelection(CWaveView& view)
{
  const bool stereo = view.GetChannels() == 2;
  const int sets = stereo ? 3 : 1;
  for (int set = 0; set < sets; ++set) m_spectrum[set].resize(NOISEPRINT_SIZES);
  LONG bs = -1, be = -1;
  view.GetBlock(bs, be);
  for (int s = 0; s < NOISEPRINT_SIZES; ++s) {
    const int N = NoisePrintFFTSize(s), n = N / 2;
    std::vector<double> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
    CSpectrumRequest req;
    req.m_nCentre = view.GetCursor();
    req.m_nFFTFrameLength = N;
    req.m_nARFrameLength = N;
    // The block may be given with its ends reversed, so they are put in order here.
    req.m_nRangeStart = std::min(bs, be);
    req.m_nRangeEnd = std::max(bs, be);
    req.m_nAROrderIndex = 0;
    req.m_nPoints = n;
    req.m_bFFT = TRUE;
    req.m_bAR = FALSE;
    req.m_bWindowing = TRUE;
    req.m_pFFTLeft = left.data();
    req.m_pFFTRight = right.data();
    req.m_bNormalise = FALSE;
    CSpectrumJob job(view, req);
    // A failed job ends the work at once, with the spectra of earlier sizes already replaced.
    if (!job.Run()) return FALSE;
    for (int set = 0; set < sets; ++set) {
      std::vector<double> v(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        // Set 0 of a stereo view averages the powers before the logarithm, not the decibel values.
        // A mono view has only left.
        const double x = !stereo || set == 1
                           ? left[size_t(i)]
                           : (set == 2 ? right[size_t(i)] : (left[size_t(i)] + right[size_t(i)]) / 2);
        v[size_t(i)] = 10.0 * std::log10(x) - 111.0;
      }
      CGraphCurve& c = m_spectrum[set][size_t(s)];
      c.SetValues(v.data(), n);
      c.SetRange(-120.0, 20.0);
      c.SetColor(set == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    }
  }
  m_bDefaultOrigin = 0;
  m_bSpectrumOrigin = 0;
  return TRUE;
}

// With bCompute and a view, measures new spectra first; otherwise works on the spectra already
// held. Then derives the model curves of the chosen sets from them by changing the length and
// smoothing. When measuring fails, the format fields have already been changed.
BOOL CNoisePrint::Take(CWaveView* pView, BOOL bCompute, int nSet)
{
  if (bCompute && pView) {
    const bool stereo = pView->GetChannels() == 2;
    m_raw.nSampleRate = LONG(pView->GetSampleRate());
    m_raw.nBits = SHORT(pView->GetBitsPerSample());
    m_raw.nChannels = stereo ? 2 : 1;
    m_nChannels = m_raw.nChannels;
    m_raw.bHasSample = 0;
    // The set count is needed before the loop below, which uses it as its end when nSet is
    // negative.
    m_nSets = stereo ? 3 : 1;
    m_raw.nVersion = CURRENT_VERSION;
    m_bDefaultOrigin = 0;
    m_bSpectrumOrigin = 0;
    if (!ComputeFromSelection(*pView)) return FALSE;
  }
  const int i0 = nSet < 0 ? 0 : nSet, i1 = nSet < 0 ? m_nSets - 1 : nSet;
  for (int set = i0; set <= i1 && set < NOISEPRINT_MAX_SETS; ++set) {
    m_model[set].resize(NOISEPRINT_SIZES);
    for (int s = 0; s < NOISEPRINT_SIZES && s < int(m_spectrum[set].size()); ++s) {
      const CGraphCurve& spec = m_spectrum[set][size_t(s)];
      const int n = spec.GetCount(), m = NoisePrintModelLength(s);
      if (n < 1) continue;
      CGraphCurve& model = m_model[set][size_t(s)];
      // Carries over the spectrum's range, which the finished curve takes from here further down.
      model = spec;
      std::vector<double> v(size_t(m), 0.0);
      if (m < n) {
        // Each spectrum point adds its share to one model point: from 8 points to 4, points 0 and
        // 1 each add half to point 0, giving their mean in decibels.
        for (int i = 0; i < n; ++i) v[size_t(LONGLONG(i) * m / n)] += spec.GetValue(i) * m / n;
      } else if (m > n) {
        // A longer model repeats points without interpolating: from 4 to 8, point 5 takes spectrum
        // point 2.
        for (int k = 0; k < m; ++k) v[size_t(k)] = spec.GetValue(int(LONGLONG(k) * n / m));
      } else {
        v = spec.Values();
      }
      // Half the smoothing width: 256 points give 8, so 17 points are averaged, matching the
      // divisor 256 / 16 + 1. Near the ends the edge value is repeated.
      const int h = (m / 16) / 2;
      std::vector<double> smooth(static_cast<size_t>(m));
      for (int k = 0; k < m; ++k) {
        double sum = 0;
        for (int d = -h; d <= h; ++d) sum += v[size_t(std::clamp(k + d, 0, m - 1))];
        // A spectrum point without power is minus infinity and would make its neighbours so; the
        // floor holds the model at -120.
        smooth[size_t(k)] = std::max(-120.0, sum / (m / 16 + 1));
      }
      CGraphCurve out;
      out.SetValues(smooth.data(), m);
      out.SetRange(model.GetMinimum(), model.GetMaximum());
      out.SetColor(0);
      SetModelHandles(out, m);
      model = out;
    }
  }
  m_bDefaultOrigin = 0;
  // Set last, because the measuring step clears both origin flags.
  m_bSpectrumOrigin = 1;
  return TRUE;
}
