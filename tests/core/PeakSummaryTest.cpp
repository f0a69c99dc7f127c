// The peak summary: columns read through it equal columns read from the samples, after edits of
// every kind too, and a change behind the file's back drops it.
#include "core/WaveFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"

namespace {

struct Layout {
  int channels, bits;
  bool widen;
};

// Quiet noise with rare loud samples, so that each block's extremes lie at varied places.
Bytes Noise(size_t bytes, int bits, uint32_t seed)
{
  Bytes data(bytes);
  for (auto& b : data) {
    seed = seed * 1664525u + 1013904223u;
    b = (seed >> 24) < 2 ? (uint8_t)(seed >> 8) : (uint8_t)(bits == 8 ? 124 + (seed >> 29) : (seed >> 29));
  }
  return data;
}

std::string MakeFile(const std::string& path, const Layout& t, int frames, uint32_t seed = 7)
{
  WaveLayout w;
  w.channels = (uint16_t)t.channels;
  w.bits = (uint16_t)t.bits;
  WriteAll(path, BuildWave(w, Noise((size_t)frames * t.channels * t.bits / 8, t.bits, seed)));
  return path;
}

// The columns of a whole file at a resolution, from a fresh object (no summary).
std::vector<int16_t> FreshColumns(const std::string& path, const Layout& t, int first, int columns, int per)
{
  CWaveFile f;
  EXPECT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
  f.SetConvert8Bit(t.widen);
  std::vector<int16_t> v((size_t)columns * t.channels * 2);
  EXPECT_EQ(f.ReadEnvelope(first, columns, per, v.data(), v.data() + v.size() / 2, FALSE), columns);
  return v;
}

std::vector<int16_t> Columns(CWaveFile& f, const Layout& t, int first, int columns, int per)
{
  std::vector<int16_t> v((size_t)columns * t.channels * 2);
  EXPECT_EQ(f.ReadEnvelope(first, columns, per, v.data(), v.data() + v.size() / 2, FALSE), columns);
  return v;
}

}  // namespace

TEST(PeakSummary, ColumnsEqualAPlainReadInEveryLayout)
{
  CScratchFolder dir;
  const Layout layouts[] = {{2, 16, false}, {1, 16, false}, {2, 8, false}, {2, 8, true}, {1, 8, true}};
  for (const Layout& t : layouts) {
    SCOPED_TRACE(testing::Message() << t.channels << " channels, " << t.bits << " bits, widen " << t.widen);
    const int frames = 300007;
    std::string path = MakeFile(dir / "summary.wav", t, frames);
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    f.SetConvert8Bit(t.widen);
    f.KeepPeakSummary(TRUE);
    ASSERT_NE(f.GetPeakSummary(), nullptr);
    ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
    // Columns that start and end inside blocks, on block edges, cover the short last block and run
    // past the end.
    const struct {
      int first, per;
    } views[] = {{0, 512}, {0, 1000}, {13, 2999}, {256, 256 * 7}, {299000, 600}, {5, 41000}};
    for (auto v : views) {
      SCOPED_TRACE(testing::Message() << v.per << " per column from " << v.first);
      const int columns = (frames - v.first) / v.per + 2;
      EXPECT_EQ(Columns(f, t, v.first, columns, v.per), FreshColumns(path, t, v.first, columns, v.per));
    }
  }
}

TEST(PeakSummary, EditsKeepItInStep)
{
  CScratchFolder dir;
  const Layout t{2, 16, false};
  const int per = 1500;
  std::string path = MakeFile(dir / "edit.wav", t, 200000);
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  f.KeepPeakSummary(TRUE);
  ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
  auto check = [&](const char* what) {
    SCOPED_TRACE(what);
    const int columns = f.GetLength() / per + 2;
    // Right after the edit (blocks still being redone) and once the summary is whole again.
    EXPECT_EQ(Columns(f, t, 0, columns, per), FreshColumns(path, t, 0, columns, per));
    ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
    EXPECT_EQ(Columns(f, t, 0, columns, per), FreshColumns(path, t, 0, columns, per));
  };
  const int16_t loud[4] = {32767, -32768, -32768, 32767};
  ASSERT_EQ(f.Seek(100000, FILE_BEGIN) != -1, true);
  ASSERT_EQ(f.Write(loud, 2), 2);
  check("written");
  ASSERT_TRUE(f.InsertFrames(777, 333));
  check("inserted");
  ASSERT_TRUE(f.DeleteFrames(50001, 20000));
  check("deleted");
  f.Seek(f.GetLength(), FILE_BEGIN);
  std::vector<int16_t> tail(2 * 3000, -20000);
  ASSERT_EQ(f.Write(tail.data(), 3000), 3000);
  f.FlushHeader();
  check("appended");
  f.Seek(1000, FILE_BEGIN);
  ASSERT_TRUE(f.Truncate());
  f.FlushHeader();
  check("cut");
}

TEST(PeakSummary, AChangeBehindTheFilesBackDropsIt)
{
  CScratchFolder dir;
  const Layout t{2, 16, false};
  const int per = 2048, frames = 100000;
  std::string path = MakeFile(dir / "behind.wav", t, frames);
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
  f.KeepPeakSummary(TRUE);
  ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
  const int columns = frames / per + 1;
  Columns(f, t, 0, columns, per);
  // Past the file system's clock step, so that the write time differs.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  {
    // Another program writes loud samples in the middle of the data.
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(44 + 4 * 50000);
    const char loud[4] = {char(0xFF), char(0x7F), 0, char(0x80)};
    out.write(loud, 4);
  }
  EXPECT_EQ(Columns(f, t, 0, columns, per), FreshColumns(path, t, 0, columns, per));
  EXPECT_FALSE(f.GetPeakSummary()->WaitUntilBuilt());
}
