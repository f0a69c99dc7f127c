/*
 * Turns a history code and its parameter blob into a name and a readable description. A code leads
 * through FindHistoryKind to a table row, registered or built in, and an item keeps a pointer to
 * that row beside its own zeroed blob. Load or SetText fills the blob, then GetName and Describe
 * hand it to the row's functions, which read little-endian fields at fixed offsets. Those offsets
 * must stay within the row's size, because Load and Store copy just that many bytes.
 */
#include "filerecords/HistoryItem.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "processors/NotcherParams.h"
#include "filerecords/LeBytes.h"
#include "ui/MessageBoxes.h"

namespace {

CString Str(UINT nId)
{
  return LoadProgramString(nId);
}

// A zero-terminated text of at most nSize - 1 bytes of the blob.
CString BlobText(const BYTE* p, int nSize)
{
  int n = 0;
  while (n < nSize - 1 && p[n]) ++n;
  return CString((LPCSTR)p, n);
}

// The parameter texts: every blank a no-break space.
const char kDetectionFormat[] = "Detection\xA0threshold:\xA0%2.3f";
// The literal is split after the no-break space because a hex escape takes in every hex digit that
// follows: unsplit, the f of "factor" would become part of the escape. The same holds before
// "detection" and "alarms" below.
const char kSmoothingFormat[] =
  "Smoothing\xA0"
  "factor:\xA0%2.3f";
const char kPostFormat[] =
  "Postfiltering\xA0"
  "factor:\xA0%2.3f";
const char kAlarmFormat[] =
  "Maximum\xA0length\xA0of\xA0"
  "detection\xA0"
  "alarms:\xA0%d";

// The last matching bit in table order wins, so mode 20 (4 + 16) gives "stereo right". With none
// of the bits set the word is empty.
CString ChannelWord(int nMode)
{
  static const struct {
    int nBit;
    const char* pText;
  } kWords[] = {
    {1, "mono"}, {2, "pseudostereo\xA0"}, {4, "stereo"}, {8, "stereo\xA0left"}, {16, "stereo\xA0right"}};
  CString s;
  for (const auto& w : kWords)
    if (nMode & w.nBit) s = w.pText;
  return s;
}

// Bit 64 overrides bit 32, so a mode with both reads "music and speech"; with neither the word is
// empty.
CString ContentWord(int nMode)
{
  CString s;
  if (nMode & 32) s = "music";
  if (nMode & 64)
    s =
      "music\xA0"
      "and\xA0speech";
  return s;
}

// A set flag means the stage was off: its value is then ignored and the program string, cut to 31
// characters, stands in the text instead.
CString OffOr(BOOL bOff, UINT nOffId, const char* pFormat, float fValue)
{
  CString s;
  if (bOff)
    s = Str(nOffId).Left(31);
  else
    s.Format(pFormat, double(fValue));
  return s;
}

}  // namespace

// Fields by offset: mode bits 0, smoothing 2, postfiltering 6, threshold 10, retouch flag 14,
// interventions 16, time ratio 20, then the off flags of threshold, smoothing and postfiltering at
// 36, 38 and 40. bAlarm is tested first, so bLegacy has no effect together with it.
void DescribeDeClickParams(const BYTE* p, BOOL bAlarm, BOOL bLegacy, CString& strText)
{
  int nMode = LeI16(p);
  CString strMode;
  strMode.Format(Str(5147), (LPCSTR)ChannelWord(nMode), (LPCSTR)ContentWord(nMode));
  CString strDetect = OffOr(LeI16(p + 36), 103, kDetectionFormat, LeF32(p + 10));
  CString strSmooth = OffOr(LeI16(p + 38), 107, kSmoothingFormat, LeF32(p + 2));
  CString strPost = OffOr(LeI16(p + 40), 108, kPostFormat, LeF32(p + 6));
  CString strRetouch = LeI16(p + 14) ? "Retouch," : "";
  int nCount = LeI32(p + 16);
  double dRatio = LeF32(p + 20);
  // The alarm length fills bytes 42 and 43, so this form needs the 44-byte blob; the other two
  // forms stop at byte 41 and work with 42 bytes.
  if (bAlarm) {
    CString strAlarm;
    strAlarm.Format(kAlarmFormat, int(LeI16(p + 42)));
    strText.Format(
      "%s\r\n%s, %s,\r\n%s, %s, %s\r\nTotal number of interventions: %d,\r\n"
      "Processing time/play time ratio: %2.3f.",
      (LPCSTR)strMode, (LPCSTR)strDetect, (LPCSTR)strSmooth, (LPCSTR)strPost, (LPCSTR)strAlarm,
      (LPCSTR)strRetouch, nCount, dRatio);
  } else if (bLegacy) {
    strText.Format(
      "%s\r\n%s, %s,\r\n%s,%s\r\nTotal\xA0number\xA0of\xA0interventions:\xA0%d,\r\n"
      "Processing\xA0time/play\xA0time\xA0ratio:\xA0%2.3f.",
      (LPCSTR)strMode, (LPCSTR)strDetect, (LPCSTR)strSmooth, (LPCSTR)strPost, (LPCSTR)strRetouch, nCount,
      dRatio);
  } else {
    strText.Format(
      "%s\r\n%s, %s,\r\n%s, %s\r\nTotal number of interventions: %d,\r\n"
      "Processing time/play time ratio: %2.3f.",
      (LPCSTR)strMode, (LPCSTR)strDetect, (LPCSTR)strSmooth, (LPCSTR)strPost, (LPCSTR)strRetouch, nCount,
      dRatio);
  }
}

namespace {

void DescribeDeClick(const BYTE* p, CString& s)
{
  DescribeDeClickParams(p, FALSE, FALSE, s);
}

void DescribeReTouch(const BYTE* p, CString& s)
{
  DescribeDeClickParams(p, TRUE, FALSE, s);
}

// Level names 5266 "None" to 5271 "Very large"; an index outside them shows the nearest.
CString Level(int nIndex)
{
  return Str(5266 + std::clamp(nIndex, 0, 5));
}

// Strength is at 0, the four level indices at 4 to 10, a 32-byte name at 12 and the time ratio at
// 44, which makes the 48 bytes of both kinds. Smoothing, frame and overlay are stored one below
// their level, so -1 shows "None", while carving is stored as the level itself. The form without
// bDeNoise leaves the name out.
void DescribeNoise(const BYTE* p, BOOL bDeNoise, CString& s)
{
  double dStrength = LeF32(p);
  CString strSmooth = Level(LeI16(p + 4) + 1), strCarving = Level(LeI16(p + 6));
  CString strFrame = Level(LeI16(p + 8) + 1), strOverlay = Level(LeI16(p + 10) + 1);
  double dRatio = LeF32(p + 44);
  if (bDeNoise)
    s.Format(Str(5264), (LPCSTR)BlobText(p + 12, 32), dStrength, (LPCSTR)strSmooth, (LPCSTR)strFrame,
             (LPCSTR)strCarving, (LPCSTR)strOverlay, dRatio);
  else
    s.Format(Str(5265), dStrength, (LPCSTR)strSmooth, (LPCSTR)strFrame, (LPCSTR)strCarving,
             (LPCSTR)strOverlay, dRatio);
}

void DescribeDeNoise(const BYTE* p, CString& s)
{
  DescribeNoise(p, TRUE, s);
}

void DescribeDeHiss(const BYTE* p, CString& s)
{
  DescribeNoise(p, FALSE, s);
}

// The gains are shown as stored (dB of boost).
void DescribeEqualizer(const BYTE* p, CString& s)
{
  // Ten gains of two bytes fill offsets 2 to 21, just before the flag at 22; the clamp keeps a
  // larger stored count from reading the flag and what follows as gains. Gains 3, 0 and -2 are
  // appended as " 3, 0, -2 dB.".
  int nBands = std::clamp<int>(LeI16(p), 0, 10);
  s.Format(Str(5232), nBands);
  for (int i = 0; i < nBands; ++i) {
    CString band;
    band.Format(" %d%s", int(LeI16(p + 2 + 2 * i)), i + 1 < nBands ? "," : " dB.");
    s += band;
  }
  if (LeI16(p + 22)) s += "\r\n" + Str(5289);
}

// The flag at offset 12 is the last field of the five filter kinds' 14-byte blobs. The kinds with
// one cutoff skip bytes 4 to 7, so the fields after them have the same place in all five.
CString OnOff(const BYTE* p)
{
  return Str(LeI16(p + 12) ? 5290 : 5291);
}

void DescribeOneCutoff(const BYTE* p, UINT nFormat, CString& s)
{
  s.Format(Str(nFormat), double(LeF32(p)), int(LeI16(p + 8)), (LPCSTR)OnOff(p));
}

void DescribeTwoCutoffs(const BYTE* p, UINT nFormat, CString& s)
{
  s.Format(Str(nFormat), double(LeF32(p)), double(LeF32(p + 4)), int(LeI16(p + 8)), (LPCSTR)OnOff(p));
}

void DescribeLowpass(const BYTE* p, CString& s)
{
  DescribeOneCutoff(p, 5233, s);
}
void DescribeHighpass(const BYTE* p, CString& s)
{
  DescribeOneCutoff(p, 5234, s);
}
void DescribeNotch(const BYTE* p, CString& s)
{
  DescribeOneCutoff(p, 5236, s);
}
void DescribeBandpass(const BYTE* p, CString& s)
{
  DescribeTwoCutoffs(p, 5235, s);
}
void DescribeBandstop(const BYTE* p, CString& s)
{
  DescribeTwoCutoffs(p, 5237, s);
}

// The direction is passed in because the blob does not hold it: both fades share one layout and
// differ in the format string chosen by GetFadeFormatId.
void DescribeFade(const BYTE* p, int nType, CString& s)
{
  CString strKind = Str(LeI16(p + 4) ? 5240 : 5241);
  s.Format(Str(CHistoryItem::GetFadeFormatId(nType)), (LPCSTR)strKind, long(LeI32(p)), int(LeI16(p + 6)));
}

void DescribeFadeIn(const BYTE* p, CString& s)
{
  DescribeFade(p, HISTORY_FADE_IN, s);
}
void DescribeFadeOut(const BYTE* p, CString& s)
{
  DescribeFade(p, HISTORY_FADE_OUT, s);
}

// The name takes the first 64 bytes and the ratio, a double here and not a float as in the other
// kinds, the next eight: 72 in all.
void DescribeFilterRun(const BYTE* p, CString& s)
{
  s.Format("Filter name: %s\r\nProcessing\xA0time/play\xA0time\xA0ratio:\xA0%2.3f.", (LPCSTR)BlobText(p, 64),
           LeF64(p + 64));
}

// The plug-in's name, at most 255 bytes.
void DescribeDirectX(const BYTE* p, CString& s)
{
  s.Format(Str(5413), (LPCSTR)BlobText(p, 256));
}

// The text is left as it was.
void DescribeNothing(const BYTE*, CString&) {}

// A value of a stored record held to its field's range (a value that does not compare: the low end).
double Held(double v, double dLow, double dHigh)
{
  return v >= dLow ? (v <= dHigh ? v : dHigh) : dLow;
}

// A notcher record rebuilt from the blob: 4 unused bytes, then its fields in record order.
void DescribeDeHum(const BYTE* p, CString& s)
{
  // Each number is held to its range before it reaches Format, and doubles serve for the integers
  // too. A zeroed blob thus gives multiplicity 1, frequency 1.0, bandwidth 0.01, block length 1
  // and harmonic set 0.
  CNotcherParams params;
  params.m_nMultiplicity = int(Held(LeI32(p + 4), 1, 100));
  params.m_dFrequency = Held(LeF64(p + 8), 1.0, 50000.0);
  params.m_dBandwidth = Held(LeF64(p + 16), 0.01, 10000.0);
  params.m_nBlockLength = int(Held(LeI32(p + 24), 1, 4096));
  params.m_nLinearPhase = LeI32(p + 28) != 0;
  params.m_nHarmonicSet = int(Held(LeI32(p + 32), 0, 2));
  params.Format(&s);
}

// Rows of the kinds whose descriptions the processing commands give; they replace these rows through
// RegisterHistoryKind.
const HISTORYKIND kKinds[HISTORY_LAST] = {
  {HISTORY_DECLICK, 5220, 42, DescribeDeClick, nullptr},
  {HISTORY_DENOISE, 5221, 48, DescribeDeNoise, nullptr},
  {HISTORY_DEHISS, 5222, 48, DescribeDeHiss, nullptr},
  {HISTORY_EQUALIZER, 5223, 24, DescribeEqualizer, nullptr},
  {HISTORY_LOWPASS, 5224, 14, DescribeLowpass, nullptr},
  {HISTORY_HIGHPASS, 5225, 14, DescribeHighpass, nullptr},
  {HISTORY_BANDPASS, 5226, 14, DescribeBandpass, nullptr},
  {HISTORY_BANDSTOP, 5227, 14, DescribeBandstop, nullptr},
  {HISTORY_NOTCH, 5228, 14, DescribeNotch, nullptr},
  {HISTORY_FADE_IN, 5229, 12, DescribeFadeIn, nullptr},
  {HISTORY_FADE_OUT, 5230, 12, DescribeFadeOut, nullptr},
  {HISTORY_DUPLICATE, 5261, 1, nullptr, nullptr},
  {HISTORY_UNKNOWN, 5293, 1, nullptr, nullptr},
  {HISTORY_RETOUCH_NOTE, 5303, 1, nullptr, nullptr},
  {HISTORY_RESAMPLE, 5346, 16, nullptr, nullptr},
  {HISTORY_REVERSE, 5347, 1, nullptr, nullptr},
  {HISTORY_FILTER, 5349, 72, DescribeFilterRun, nullptr},
  {HISTORY_STEREO, 5350, 4, nullptr, nullptr},
  {HISTORY_MONO, 5353, 12, nullptr, nullptr},
  {HISTORY_CD_FORMAT, 5355, 8, nullptr, nullptr},
  {HISTORY_RETOUCH, 5220, 44, DescribeReTouch, nullptr},
  {HISTORY_DEHUM, 5405, 36, DescribeDeHum, nullptr},
  {HISTORY_DIRECTX, 5412, 256, DescribeDirectX, nullptr},
  {HISTORY_MAXIMIZE, 5414, 1, DescribeNothing, nullptr},
  {HISTORY_RPM, 5423, 32, nullptr, nullptr},
};

// Registered rows by code, entry 0 unused. Static storage starts as null, which means that the
// built-in row applies.
const HISTORYKIND* g_pKinds[HISTORY_LAST + 1];

}  // namespace

// A registered row takes precedence over the built-in one. Built-in rows are found by position,
// code 1 at index 0, so kKinds must stay in code order without gaps.
const HISTORYKIND* FindHistoryKind(int nType)
{
  if (nType < 1 || nType > HISTORY_LAST) return nullptr;
  return g_pKinds[nType] ? g_pKinds[nType] : &kKinds[nType - 1];
}

// Stores the pointer, not a copy, and a later registration of the same code replaces an earlier
// one. Items already made keep the row they were made with. A null row or a code outside the list
// is ignored.
void RegisterHistoryKind(const HISTORYKIND* pKind)
{
  if (pKind && pKind->nType >= 1 && pKind->nType <= HISTORY_LAST) g_pKinds[pKind->nType] = pKind;
}

// The fallback changes the code as well: an item made for code 0 or 30 reports HISTORY_DECLICK
// from GetType, so callers that must keep the original code hold it themselves. A failed
// allocation gives null.
CHistoryItem* CHistoryItem::Create(int nType)
{
  const HISTORYKIND* pKind = FindHistoryKind(nType);
  return new (std::nothrow) CHistoryItem(pKind ? pKind : FindHistoryKind(HISTORY_DECLICK));
}

CHistoryItem::CHistoryItem(const HISTORYKIND* pKind) : m_pKind(pKind)
{
  // Descriptions may be asked for before anything is loaded; they then read zeros.
  std::memset(m_blob, 0, sizeof m_blob);
}

UINT CHistoryItem::GetNameId() const
{
  return m_pKind->pfnNameId ? m_pKind->pfnNameId(m_blob) : m_pKind->nNameId;
}

CString CHistoryItem::GetName() const
{
  return Str(GetNameId());
}

// A kind without a describing function clears the caller's string, but DescribeNothing leaves it
// untouched, so callers should pass an empty one.
void CHistoryItem::Describe(CString& strText) const
{
  if (m_pKind->pfnDescribe)
    m_pKind->pfnDescribe(m_blob, strText);
  else
    strText.Empty();
}

// The text is cut to 1023 bytes and null counts as empty. The result includes the terminator:
// "abc" gives 4. Bytes after the terminator keep their earlier values.
int CHistoryItem::SetText(LPCSTR lpszText)
{
  int n = (int)std::min<size_t>(std::strlen(lpszText ? lpszText : ""), HISTORY_BLOB_SIZE - 1);
  std::memcpy(m_blob, lpszText ? lpszText : "", n);
  m_blob[n] = 0;
  return n + 1;
}

// The source must hold GetSize bytes, and a row's size must not exceed HISTORY_BLOB_SIZE.
void CHistoryItem::Load(const void* pSource)
{
  if (pSource) std::memcpy(m_blob, pSource, GetSize());
}

void CHistoryItem::Store(void* pDestination) const
{
  if (pDestination) std::memcpy(pDestination, m_blob, GetSize());
}

// The sizes are compared before the bytes, so one length is valid for both blobs.
BOOL CHistoryItem::IsEqual(const CHistoryItem& other) const
{
  return GetType() == other.GetType() && GetSize() == other.GetSize() &&
         std::memcmp(m_blob, other.m_blob, GetSize()) == 0;
}

UINT CHistoryItem::GetFadeFormatId(int nType)
{
  return nType == HISTORY_FADE_OUT ? 5239 : 5238;
}
