// measure_clicks CLEAN.wav DIRTY.wav RESULT.wav CLICKS.txt: how a declicker
// did on material with known clicks. A click run counts as repaired when the
// result's error over its samples is at least 10 dB below the click's.

#include "core/WaveFile.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Succeeds only for a mono file whose frames are all read; the vector is sized from the file's
// length first.
bool Read(const char* pszName, std::vector<SHORT>& samples)
{
  CWaveFile f;
  if (!f.Open(pszName, DISKFILE_MODE_READ) || f.Header().m_nChannels != 1) return false;
  samples.resize(f.GetLength());
  return f.Read(samples.data(), (int)samples.size()) == (int)samples.size();
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 5) {
    std::fprintf(stderr, "usage: measure_clicks CLEAN.wav DIRTY.wav RESULT.wav CLICKS.txt\n");
    return 2;
  }
  std::vector<SHORT> clean, dirty, out;
  if (!Read(argv[1], clean) || !Read(argv[2], dirty) || !Read(argv[3], out)) {
    std::fprintf(stderr, "measure_clicks: cannot read the wave files (mono 16-bit)\n");
    return 1;
  }
  // Compares only the stretch all three files share, so a longer file's tail is ignored.
  const size_t n = std::min({clean.size(), dirty.size(), out.size()});
  std::vector<char> corrupted(n, 0);
  FILE* f = std::fopen(argv[4], "r");
  if (!f) return 1;
  int pos, len, nClicks = 0, nRepaired = 0;
  double sig = 0, errIn = 0, errOut = 0;
  while (std::fscanf(f, "%d %d", &pos, &len) == 2) {
    double in = 0, res = 0;
    for (int t = pos; t < pos + len && (size_t)t < n; t++) {
      // Marks the sample so the second pass leaves it out of the clean-sample figures.
      corrupted[t] = 1;
      in += std::pow(dirty[t] - clean[t], 2);
      res += std::pow(out[t] - clean[t], 2);
      sig += std::pow((double)clean[t], 2);
    }
    errIn += in;
    errOut += res;
    nClicks++;
    // Both sums are squared errors, so 10 dB is a factor of 10: with 4000 in, a result of 400
    // counts and 401 does not.
    nRepaired += res * 10.0 <= in;
  }
  std::fclose(f);
  long nClean = 0, nChanged = 0, nChangedMore = 0;
  for (size_t t = 0; t < n; t++) {
    if (corrupted[t]) continue;
    nClean++;
    // Measured against the dirty input, not the clean one: outside the clicks any difference is
    // the declicker's own doing. A difference of exactly 1 counts here but not below.
    nChanged += out[t] != dirty[t];
    nChangedMore += std::abs(out[t] - dirty[t]) > 1;
  }
  // The floors keep the divisors above zero: with no error left and a signal sum of 1e6, the SNR
  // prints as 150 dB.
  std::printf(
    "clicks repaired %d of %d (%.1f %%); SNR over the corrupted samples %.1f dB (input %.1f dB); "
    "clean samples changed %.2f %% (by more than 1 LSB %.2f %%)\n",
    nRepaired, nClicks, 100.0 * nRepaired / std::max(1, nClicks),
    10 * std::log10(sig / std::max(errOut, 1e-9)), 10 * std::log10(sig / std::max(errIn, 1e-9)),
    100.0 * nChanged / std::max(1L, nClean), 100.0 * nChangedMore / std::max(1L, nClean));
  return 0;
}
