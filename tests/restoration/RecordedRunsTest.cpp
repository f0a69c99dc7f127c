// Whole outputs of DeClick and ReTouch runs against outputs recorded from an
// earlier build on the same synthetic input: speed work on the sample loop
// must not change a single sample or detection byte.
//
// Set ORVA_RECORD_RUNS=1 to write the recordings instead of comparing.

#include "RestoreSignals.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"
#include "tests/support/RecordedRuns.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace recorded_runs;
using namespace restore_test;

namespace {

// Plays a fixed table of DeClick and ReTouch runs and compares the result code, intervention
// count, output streams and detection bytes with a stored file for each case. Streams are stored
// as differences from the source, which is not stored itself: Decode adds back the source of the
// present run, so a change in the synthetic material invalidates the files. Encode and Decode must
// keep the same field order.
struct Recording {
  std::vector<SHORT> source, output, second, range;
  std::vector<BYTE> detection;
  LONG nInterventions = 0;
  int nResult = 0;
};

struct RunCase {
  const char* name;
  int nChannels;
  int nFrames;
  BOOL bReTouch;
  // Must be set in each case, since it is called without a check; prepare may be null.
  std::function<void(CDeClickParams&)> params;
  // Detection file and earlier output before the run (ReTouch marks, range runs).
  std::function<void(CMemoryRestoreIO&, const std::vector<double>&)> prepare;
};

Recording PlayRecordedRun(const RunCase& c, int nIsa)
{
  Recording r;
  std::vector<double> ch[2];
  for (int k = 0; k < c.nChannels; k++) ch[k] = Material(c.nFrames, 100 + 10 * k);
  CMemoryRestoreIO io(c.nChannels, 44100);
  for (int t = 0; t < c.nFrames; t++)
    for (int k = 0; k < c.nChannels; k++) io.m_source.push_back(ToSample(ch[k][t]));
  // Comes after the source is filled, because some cases copy or overwrite io.m_source. It is
  // handed the first channel's signal, also in stereo.
  if (c.prepare) c.prepare(io, ch[0]);
  CDeClickParams params;
  c.params(params);
  std::unique_ptr<CRestoreEngine> engine;
  if (c.nChannels == 1) {
    CReTouchEngine* pMono = c.bReTouch ? new CReTouchEngine : new CDeClickEngine;
    pMono->GetCore().m_nIsa = nIsa;
    engine.reset(pMono);
  } else {
    CReTouchStereoEngine* pPair = c.bReTouch ? new CReTouchStereoEngine : new CDeClickStereoEngine;
    pPair->GetChannel(0)->GetCore().m_nIsa = pPair->GetChannel(1)->GetCore().m_nIsa = nIsa;
    engine.reset(pPair);
  }
  engine->SetIO(&io);
  CDeClickResults results;
  r.nResult = engine->Run(&params, &results, "in.wav", "out.wav", "out.det");
  r.nInterventions = results.m_nInterventions;
  r.source = io.m_source;
  r.output = io.m_output;
  r.second = io.m_second;
  r.range = io.m_range;
  r.detection = io.m_detection;
  return r;
}

// Stored form: counts, then each stream as differences from the source (they
// are mostly zero or small), then the detection bytes; gzip-compressed.
void PutLong(std::string& s, LONG v)
{
  // Lowest byte first on any machine: 300 becomes 2C 01 00 00, and -1 four bytes of FF.
  for (int i = 0; i < 4; i++) s.push_back((char)((ULONG)v >> (8 * i)));
}

// The low 16 bits of a difference are enough, because adding them back modulo 65536 restores the
// sample: -30000 - 30000 = -60000 keeps 5536, and 30000 + 5536 = 35536 is -30000 as a SHORT.
// Samples past the end of the source count from 0.
void PutStream(std::string& s, const std::vector<SHORT>& v, const std::vector<SHORT>& source)
{
  // Low bytes, then high bytes: the high bytes are nearly all 0 or 0xff.
  PutLong(s, (LONG)v.size());
  for (int shift : {0, 8})
    for (size_t i = 0; i < v.size(); i++)
      s.push_back((char)(((v[i] - (i < source.size() ? source[i] : 0)) >> shift) & 0xff));
}

std::string Encode(const Recording& r)
{
  std::string s;
  PutLong(s, r.nResult);
  PutLong(s, r.nInterventions);
  PutStream(s, r.output, r.source);
  PutStream(s, r.second, r.source);
  PutStream(s, r.range, r.source);
  PutLong(s, (LONG)r.detection.size());
  s.append(r.detection.begin(), r.detection.end());
  return s;
}

bool Decode(const std::string& s, const std::vector<SHORT>& source, Recording& r)
{
  size_t pos = 0;
  r.nResult = GetLong(s, pos);
  r.nInterventions = GetLong(s, pos);
  if (!GetStream(s, pos, r.output, source) || !GetStream(s, pos, r.second, source) ||
      !GetStream(s, pos, r.range, source))
    return false;
  const LONG n = GetLong(s, pos);
  // The detection bytes must end exactly at the end of the data, so a file cut short or with bytes
  // left over is refused.
  if (n < 0 || pos + n != s.size()) return false;
  r.detection.assign(s.begin() + pos, s.end());
  return true;
}

bool WriteGz(const std::string& path, const std::string& data)
{
  gzFile f = gzopen(path.c_str(), "wb9");
  if (!f) return false;
  const bool bOk = gzwrite(f, data.data(), (unsigned)data.size()) == (int)data.size();
  // gzclose comes first in the condition so that the file is closed even after a failed write; it
  // also flushes buffered data, so its own result counts.
  return gzclose(f) == Z_OK && bOk;
}

// Index of the first difference, or -1.
template <typename T>
long FirstDifferingSample(const std::vector<T>& a, const std::vector<T>& b)
{
  for (size_t i = 0; i < std::min(a.size(), b.size()); i++)
    if (a[i] != b[i]) return (long)i;
  // When one vector is the start of the other, the shorter length is the first difference: sizes 5
  // and 7 give 5.
  return a.size() == b.size() ? -1 : (long)std::min(a.size(), b.size());
}

void Marks(CMemoryRestoreIO& io, const std::vector<double>&, int nFrames, int nBlockStart, int nBlockLength)
{
  // The clicks of the material marked by hand, and one large block.
  std::vector<double> probe(nFrames, 0.0);
  // PlantClicks draws positions and lengths from the seed and the vector's size, not from its
  // contents, so a zero signal yields the same list. nFrames must therefore equal the case's own
  // nFrames.
  const std::vector<Click> clicks = PlantClicks(probe, 101);
  io.m_detection.assign(nFrames, 0);
  for (const Click& k : clicks)
    for (int t = k.pos; t < k.pos + k.len; t++) io.m_detection[t] = 0x02;
  // ORed in, so a click inside the block keeps its bit and the byte becomes 0x06.
  for (int t = nBlockStart; t < nBlockStart + nBlockLength; t++) io.m_detection[t] |= 0x04;
  io.m_bDetectionExists = TRUE;
}

// The name also picks the recording's path, so names must differ; a new or changed case needs its
// recording written anew.
const RunCase kCases[] = {
  {"declick_defaults", 1, 26000, FALSE, [](CDeClickParams& p) { p.m_bSecondOutput = 1; }, nullptr},
  {"declick_plain", 1, 40000, FALSE,
   [](CDeClickParams& p) {
     p.m_bPostFilterOff = 1;
     p.m_bSmoothingOff = 1;
     p.m_nMaxAlarmLength = 20;
   },
   nullptr},
  {"declick_smoothing_no_pulses", 1, 20000, FALSE,
   [](CDeClickParams& p) {
     p.m_bPostFilterOff = 1;
     p.m_fSmoothing = 1.5f;
     p.m_bSpeechMusic = 0;
     p.m_fThreshold = 3.0f;
   },
   nullptr},
  {"declick_range_in_place", 1, 40000, FALSE,
   [](CDeClickParams& p) {
     p.m_bPostFilterOff = 1;
     p.m_bSmoothingOff = 1;
     p.m_bRangeGiven = 1;
     p.m_nRangeStart = 12000;
     p.m_nRangeEnd = 30000;
   },
   [](CMemoryRestoreIO& io, const std::vector<double>&) {
     io.m_output = io.m_source;  // an earlier result
     // The offset of 3 tells the earlier result from the source, so a sample copied from the wrong
     // one would show. The bound keeps 32766 + 3 at 32767 instead of wrapping.
     for (SHORT& v : io.m_output) v = (SHORT)std::min(32767, v + 3);
     io.m_detection.assign(io.m_source.size(), 0x01);
     io.m_bDetectionExists = TRUE;
   }},
  {"declick_detection_off", 1, 20000, FALSE, [](CDeClickParams& p) { p.m_bDetectionOff = 1; }, nullptr},
  {"retouch_block_before", 1, 40000, TRUE,
   [](CDeClickParams& p) {
     p.m_bDetectAnew = 0;
     p.m_nLargeBlockMode = 0;
     p.m_bPostFilterOff = 1;
     p.m_bSmoothingOff = 1;
   },
   [](CMemoryRestoreIO& io, const std::vector<double>& x) { Marks(io, x, 40000, 21000, 400); }},
  {"retouch_block_after_range", 1, 40000, TRUE,
   [](CDeClickParams& p) {
     p.m_bDetectAnew = 0;
     p.m_nLargeBlockMode = 1;
     p.m_bPostFilterOff = 1;
     p.m_bSmoothingOff = 1;
     // The range contains the whole block, frames 21000 to 21399.
     p.m_bRangeGiven = 1;
     p.m_nRangeStart = 15000;
     p.m_nRangeEnd = 27000;
   },
   [](CMemoryRestoreIO& io, const std::vector<double>& x) { Marks(io, x, 40000, 21000, 400); }},
  {"declick_quiet_passages", 1, 30000, FALSE, [](CDeClickParams&) {},
   [](CMemoryRestoreIO& io, const std::vector<double>&) {
     // Stretches of near silence: the model's forgetting factor switches.
     for (size_t t = 0; t < io.m_source.size(); t++)
       if ((t / 3000) % 2 == 1) io.m_source[t] = (SHORT)((int)(t * 7919 % 5) - 2);
   }},
  {"declick_no_pulses", 1, 30000, FALSE, [](CDeClickParams& p) { p.m_bSpeechMusic = 0; }, nullptr},
  {"declick_no_pulses_plain", 1, 20000, FALSE,
   [](CDeClickParams& p) {
     p.m_bSpeechMusic = 0;
     p.m_bPostFilterOff = 1;
     p.m_bSmoothingOff = 1;
   },
   nullptr},
  // The ReTouch engine detecting anew: the ReTouch variant of the pulse analysis.
  {"retouch_detect_anew", 1, 30000, TRUE, [](CDeClickParams& p) { p.m_bSmoothingOff = 1; }, nullptr},
  {"declick_stereo", 2, 20000, FALSE,
   [](CDeClickParams& p) {
     p.m_bPostFilterOff = 1;
     p.m_bSmoothingOff = 1;
   },
   nullptr},
};

}  // namespace

TEST(DeClickEngine, OutputsEqualTheRecordedRuns)
{
  // Any value switches to recording, even 0 or an empty one, since the test is whether the
  // variable exists.
  const bool bRecord = std::getenv("ORVA_RECORD_RUNS") != nullptr;
  for (const RunCase& c : kCases) {
    if (bRecord) {
      // Recordings come from the generic build, so the other builds are held to its results.
      ASSERT_TRUE(WriteGz(RecordingPath(c.name), Encode(PlayRecordedRun(c, CRestoreCore::ISA_GENERIC))))
        << c.name;
      continue;
    }
    // Every build of the steady state that the processor runs.
    for (int nIsa = CRestoreCore::ISA_GENERIC; nIsa <= CRestoreCore::SupportedIsa(); nIsa++) {
      SCOPED_TRACE(nIsa == CRestoreCore::ISA_GENERIC ? "generic build"
                   : nIsa == CRestoreCore::ISA_AVX2  ? "AVX2 build"
                                                     : "AVX-512 build");
      const Recording now = PlayRecordedRun(c, nIsa);
      const std::string path = RecordingPath(c.name);
      std::string data;
      // A recording that cannot be read fails the test and ends it, leaving the later cases
      // unplayed.
      ASSERT_TRUE(ReadGz(path, data)) << path;
      Recording then;
      ASSERT_TRUE(Decode(data, now.source, then)) << path;
      EXPECT_EQ(then.nResult, now.nResult) << c.name;
      EXPECT_EQ(then.nInterventions, now.nInterventions) << c.name;
      // A failure prints the index in the interleaved stream: in the stereo case, 2001 is frame
      // 1000 of the right channel. EXPECT lets the other streams be compared too.
      EXPECT_EQ(-1, FirstDifferingSample(then.output, now.output)) << c.name << ": output";
      EXPECT_EQ(-1, FirstDifferingSample(then.second, now.second)) << c.name << ": second output";
      EXPECT_EQ(-1, FirstDifferingSample(then.range, now.range)) << c.name << ": range output";
      EXPECT_EQ(-1, FirstDifferingSample(then.detection, now.detection)) << c.name << ": detection file";
    }
  }
}
