// The driver of the fuzz targets where libFuzzer is not available: runs every seed file of the
// folders given, then mutations of them (bit flips, interesting values, cuts, repeats, splices)
// from a fixed random sequence, until the time or the run count is used up. It takes libFuzzer's
// -max_total_time=N and -runs=N, so scripts call both kinds alike.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

typedef std::vector<uint8_t> Bytes;

void ReadSeeds(const std::string& folder, std::vector<Bytes>& seeds)
{
  DIR* d = ::opendir(folder.c_str());
  if (!d) {
    // What cannot be opened as a folder is tried as a single seed file.
    std::ifstream in(folder, std::ios::binary);
    if (in) seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return;
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') names.push_back(folder + "/" + e->d_name);
  ::closedir(d);
  // readdir has no fixed order, and the random sequence picks seeds by index, so sorting lets a
  // run be repeated.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::ifstream in(name, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
}

// A xorshift generator. The starting state must not be zero, as zero would only yield zeros.
struct Random {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint32_t Next()
  {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return uint32_t(s >> 11);
  }
  // An empty range gives 0 and no division by zero.
  size_t Below(size_t n) { return n ? Next() % n : 0; }
};

const uint32_t kInteresting[] = {0,      1,      2,      0x7F,       0x80,       0xFF,       0x100,
                                 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 44,
                                 16,     18,     40,     3072,       18480};

void Mutate(Bytes& b, const std::vector<Bytes>& seeds, Random& r)
{
  // One to four changes in a row, each working on the result of the last.
  for (int n = 1 + int(r.Below(4)); n > 0; --n) {
    switch (r.Below(7)) {
      case 0:
        if (!b.empty()) b[r.Below(b.size())] ^= uint8_t(1u << r.Below(8));
        break;
      case 1:
        if (b.size() >= 4) {
          const uint32_t v = kInteresting[r.Below(sizeof kInteresting / sizeof kInteresting[0])];
          // At least 4 bytes are present, so a start below size - 3 leaves room for the widest
          // value. Widths are 1, 2 or 4, low byte first: 0x7FFF at width 2 writes FF 7F.
          const size_t at = r.Below(b.size() - 3);
          const size_t width = size_t(1) << r.Below(3);
          for (size_t i = 0; i < width && at + i < b.size(); ++i) b[at + i] = uint8_t(v >> (8 * i));
        }
        break;
      case 2:
        b.resize(r.Below(b.size() + 1));
        break;
      case 3:
        if (!b.empty() && b.size() < (1u << 20)) {
          const size_t at = r.Below(b.size()), len = 1 + r.Below(std::min<size_t>(64, b.size() - at));
          // The piece is copied out first, as a vector may not insert a range of its own elements.
          const Bytes piece(b.begin() + long(at), b.begin() + long(at + len));
          b.insert(b.begin() + long(r.Below(b.size() + 1)), piece.begin(), piece.end());
        }
        break;
      case 4:
        if (!b.empty()) b[r.Below(b.size())] = uint8_t(r.Next());
        break;
      case 5: {
        const Bytes& other = seeds[r.Below(seeds.size())];
        if (!other.empty()) {
          const size_t at = r.Below(other.size());
          // A random head of this input is joined to a random tail of a seed.
          b.resize(std::min(b.size(), r.Below(b.size() + 1)));
          b.insert(b.end(), other.begin() + long(at), other.end());
        }
        break;
      }
      default:
        b.insert(b.begin() + long(r.Below(b.size() + 1)), uint8_t(r.Next()));
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv)
{
  double seconds = 5;
  // Negative means no limit on the count, so the time alone ends the run.
  long runs = -1;
  std::vector<Bytes> seeds;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-max_total_time=", 16) == 0)
      seconds = std::atof(argv[i] + 16);
    else if (std::strncmp(argv[i], "-runs=", 6) == 0)
      runs = std::atol(argv[i] + 6);
    else if (argv[i][0] != '-')
      ReadSeeds(argv[i], seeds);
  }
  // One empty seed stands in when none was read, as picking a seed needs a non-empty list.
  if (seeds.empty()) seeds.emplace_back();
  // Seeds run unchanged and in full before the clock starts.
  for (const Bytes& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  Random r;
  long done = 0;
  for (; runs < 0 || done < runs; ++done) {
    // The clock is read before every 16th input only, so a few inputs may still run after the time
    // is up.
    if ((done & 15) == 0 && std::chrono::steady_clock::now() >= end) break;
    Bytes b = seeds[r.Below(seeds.size())];
    Mutate(b, seeds, r);
    LLVMFuzzerTestOneInput(b.data(), b.size());
  }
  std::printf("%zu seeds and %ld mutations run\n", seeds.size(), done);
  return 0;
}
