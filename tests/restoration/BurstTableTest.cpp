// Noise bursts longer than the maximum alarm length on real recordings of
// four kinds, at ten places each where the sound plays (just before a note
// or a syllable starts, and in the loudest passages): DeClick with the
// engine's record and with the Real-time page's, at alarm lengths 50 and 100;
// and a stereo piano with bursts of 200 samples on its left channel only.

#include "LongRuns.h"
#include "RestoreFixtures.h"
#include "restoration/MemoryRestoreIO.h"
#include "restoration/ReTouchEngine.h"
#include "restoration/StereoEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace restore_test;

namespace {

struct BurstRecording {
  const char* file;
  int ends[10];  // where the bursts end: just before an onset, or in the loudest passages
  int nMaxKept;  // places of one kind that may keep more than half of the error
  int nMaxLouder;
  int nChannels = 1;     // a stereo recording takes its bursts on the left channel only
  int nOnlyLength = 0;   // else every length of kLengths
  SHORT nOnlyAlarm = 0;  // else alarm lengths 50 and 100
};

// The places, from the excerpts' README rows.
const BurstRecording kRecordings[] = {
  {"guitar_bursts.wav", {6535, 9404, 11516, 14844, 23199, 24700, 28988, 30633, 32592, 34108}, 1, 0},
  {"speech_bursts.wav", {7356, 8857, 10460, 12208, 13893, 24033, 26455, 31932, 33433, 35109}, 1, 0},
  {"piano_bursts.wav", {4512, 6168, 8062, 9914, 12481, 19644, 21948, 25532, 29308, 32892}, 0, 0},
  {"ensemble_bursts.wav", {7612, 9232, 13372, 15036, 16754, 18812, 25980, 31612, 33192, 34957}, 1, 0},
  {"piano_stereo_bursts.wav",
   {4512, 6168, 8062, 9914, 12481, 19644, 21948, 25532, 29308, 32892},
   0,
   0,
   2,
   200,
   50},
};

constexpr int kLengths[] = {45, 60, 100, 200};
constexpr int kHalf = 4500;  // each run covers this much on either side of the burst's end

// The Real-time page's record: no smoothing, no post filter, music.
CDeClickParams RealTimeParams()
{
  CDeClickParams p;
  p.m_bSpeechMusic = 0;
  p.m_bSmoothingOff = 1;
  p.m_bPostFilterOff = 1;
  p.m_fPostFilterThreshold = 0.0f;
  return p;
}

double LargestError(const std::vector<SHORT>& clean, const std::vector<SHORT>& v, int at, int nLength)
{
  double e = 0.0;
  for (int t = at; t < at + nLength; t++) e = std::max(e, std::fabs((double)v[t] - clean[t]));
  return e;
}

}  // namespace

// Of the ten places of each kind, at most one (none in piano) keeps more than
// half of the burst's RMS error (a drop below 6 dB), and no repair is louder
// than the damage: its largest error over the burst and the samples next to
// it stays below the burst's. The table is printed when a kind fails.
TEST(BurstTable, FewPlacesKeepHalfTheErrorAndNoneIsLouder)
{
  std::string table;
  int nBad = 0;
  for (const BurstRecording& r : kRecordings) {
    const std::vector<SHORT> recording = ReadFixture(r.file);
    ASSERT_GE(recording.size(), 40000u * r.nChannels) << r.file;
    // The left channel, where the bursts go.
    std::vector<SHORT> left(recording.size() / r.nChannels);
    for (size_t t = 0; t < left.size(); t++) left[t] = recording[t * r.nChannels];
    for (const int bRealTime : {0, 1}) {
      for (const SHORT nMax : {50, 100}) {
        if (r.nOnlyAlarm != 0 && nMax != r.nOnlyAlarm) continue;
        char row[160];
        std::snprintf(row, sizeof row, "%-24s %-9s alarm %3d:", r.file, bRealTime ? "real-time" : "engine",
                      nMax);
        table += row;
        for (const int nLength : kLengths) {
          if (r.nOnlyLength != 0 && nLength != r.nOnlyLength) continue;
          int nKept = 0, nLouder = 0;
          for (const int end : r.ends) {
            const std::vector<SHORT> clean(left.begin() + end - kHalf, left.begin() + end + kHalf);
            const int at = kHalf - nLength;
            const std::vector<SHORT> source = WithBurst(clean, at, nLength, (unsigned)(end + nLength));
            CMemoryRestoreIO io(r.nChannels, 44100);
            io.m_source.assign(recording.begin() + (end - kHalf) * r.nChannels,
                               recording.begin() + (end + kHalf) * r.nChannels);
            for (size_t t = 0; t < source.size(); t++) io.m_source[t * r.nChannels] = source[t];
            CDeClickEngine mono;
            CDeClickStereoEngine pair;
            CRestoreEngine& engine = r.nChannels == 2 ? (CRestoreEngine&)pair : mono;
            engine.SetIO(&io);
            CDeClickParams params = bRealTime ? RealTimeParams() : CDeClickParams();
            params.m_nMaxAlarmLength = nMax;
            ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
            ASSERT_EQ(io.m_output.size(), io.m_source.size());
            std::vector<SHORT> output(clean.size());
            for (size_t t = 0; t < output.size(); t++) output[t] = io.m_output[t * r.nChannels];
            const double drop = ErrorDrop(clean, source, output, at, nLength);
            // The repair's largest error, over the burst and 16 samples on either side.
            const double damage = LargestError(clean, source, at, nLength),
                         repair = LargestError(clean, output, at - 16, nLength + 32);
            nKept += drop < 6.0;
            nLouder += repair > damage;
          }
          const char* kind = bRealTime ? " real-time" : " engine";
          EXPECT_LE(nKept, r.nMaxKept) << r.file << kind << ", alarm " << nMax << ", bursts of " << nLength;
          EXPECT_LE(nLouder, r.nMaxLouder)
            << r.file << kind << ", alarm " << nMax << ", bursts of " << nLength;
          nBad += nKept > r.nMaxKept || nLouder > r.nMaxLouder;
          std::snprintf(row, sizeof row, "  %3d: %d kept %d louder", nLength, nKept, nLouder);
          table += row;
        }
        table += "\n";
      }
    }
  }
  if (nBad > 0) std::printf("%s", table.c_str());
}

// A burst of 200 samples right before a guitar note whose start the model
// does not foresee (its errors stay high after the burst) is filled up to
// where the burst's roughness ends, with either record and alarm length.
TEST(BurstTable, ABurstRightBeforeANoteIsFilled)
{
  const std::vector<SHORT> recording = ReadFixture("guitar_bursts.wav");
  ASSERT_GE(recording.size(), 40000u);
  const int end = 30633, nLength = 200, at = kHalf - nLength;
  const std::vector<SHORT> clean(recording.begin() + end - kHalf, recording.begin() + end + kHalf);
  const std::vector<SHORT> source = WithBurst(clean, at, nLength, (unsigned)(end + nLength));
  for (const int bRealTime : {0, 1}) {
    for (const SHORT nMax : {50, 100}) {
      CMemoryRestoreIO io(1, 44100);
      io.m_source = source;
      CDeClickEngine engine;
      engine.SetIO(&io);
      CDeClickParams params = bRealTime ? RealTimeParams() : CDeClickParams();
      params.m_nMaxAlarmLength = nMax;
      ASSERT_EQ(RESTORE_DONE, engine.Run(&params, nullptr, "in.wav", "out.wav", "out.det"));
      EXPECT_GE(ErrorDrop(clean, source, io.m_output, at, nLength), 6.0) << bRealTime << " " << nMax;
      EXPECT_LT(LargestError(clean, io.m_output, at - 16, nLength + 32),
                LargestError(clean, source, at, nLength));
    }
  }
}
