// Folding runs of lows and highs gives each channel's extremes, whatever the channel count and length
// (whole vectors, a tail, or too short for one).
#include "core/PeakScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

TEST(PeakScan, FoldedRunsGiveEachChannelsExtremes)
{
  for (int channels = 1; channels <= 5; ++channels)
    for (int entries : {0, 1, 3, 4, 8, 9, 31, 64, 77}) {
      SCOPED_TRACE(testing::Message() << channels << " channels, " << entries << " entries");
      std::vector<short> lows(size_t(entries) * channels), highs(lows.size());
      unsigned seed = unsigned(channels * 1000 + entries);
      for (size_t i = 0; i < lows.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        lows[i] = short(seed >> 16);
        highs[i] = short(seed >> 3);
      }
      // Started from values inside the range, so that the starting values must be kept where lower.
      std::vector<short> low(channels, 100), high(channels, -100), wantLow = low, wantHigh = high;
      for (size_t i = 0; i < lows.size(); ++i) {
        wantLow[i % channels] = std::min(wantLow[i % channels], lows[i]);
        wantHigh[i % channels] = std::max(wantHigh[i % channels], highs[i]);
      }
      FoldPeaks16(lows.data(), highs.data(), entries, channels, low.data(), high.data());
      EXPECT_EQ(low, wantLow);
      EXPECT_EQ(high, wantHigh);
    }
}
