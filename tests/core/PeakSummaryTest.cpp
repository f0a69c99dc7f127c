// The peak summary: columns read through it equal columns read from the samples, after edits of
// every kind too, and a change behind the file's back drops it. A long file's summary is stored in
// the temporary folder and used at the next opening only while the file is unchanged.
#include "core/WaveFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "core/PeakCollector.h"
#include "core/PeakStore.h"
#include "platform/base/Files.h"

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

// The builder reads the blocks a window waits for before the others: here the only read it is let
// make (the next one fails) is of the end the window wants.
TEST(PeakSummary, TheBlocksAWindowWaitsForAreBuiltFirst)
{
  CScratchFolder dir;
  const Layout t{2, 16, false};
  const int nBlocks = 1000;
  std::string path = MakeFile(dir / "wanted.wav", t, nBlocks * CPeakSummary::kBlockFrames);
  struct Release {
    ~Release()
    {
      CPeakSummary::HoldBuilds(FALSE);
      OrvaSetFileFaults(OrvaFileFaults());
    }
  } release;
  CPeakSummary::HoldBuilds(TRUE);
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
  f.KeepPeakSummary(TRUE);
  CPeakSummary* pSummary = f.GetPeakSummary();
  ASSERT_NE(pSummary, nullptr);
  f.WantPeaks(LONGLONG(nBlocks - 10) * CPeakSummary::kBlockFrames, f.GetLength());
  OrvaFileFaults faults;
  faults.strPathPart = "wanted.wav";
  faults.nFailRead = 2;
  OrvaSetFileFaults(faults);
  CPeakSummary::HoldBuilds(FALSE);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pSummary->IsBuilt(nBlocks - 10, nBlocks) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(pSummary->IsBuilt(nBlocks - 10, nBlocks));
  EXPECT_FALSE(pSummary->IsBuilt(0, 1));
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

// A cut to the end changes the bytes up to the largest offset; in a file of one-byte frames its
// rounding to frames overflowed.
TEST(PeakSummary, ACutToTheEndOfAFileOfOneByteFramesKeepsItInStep)
{
  CScratchFolder dir;
  const Layout t{1, 8, true};
  std::string path = MakeFile(dir / "cut8.wav", t, 200000);
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
  f.SetConvert8Bit(t.widen);
  f.KeepPeakSummary(TRUE);
  ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
  f.Seek(150000, FILE_BEGIN);
  ASSERT_TRUE(f.Truncate());
  f.FlushHeader();
  ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
  EXPECT_EQ(Columns(f, t, 0, 101, 1500), FreshColumns(path, t, 0, 101, 1500));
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

namespace {

BY_HANDLE_FILE_INFORMATION Identity(const std::string& path)
{
  BY_HANDLE_FILE_INFORMATION info = {};
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(GetFileInformationByHandle(h, &info));
  CloseHandle(h);
  return info;
}

std::vector<std::string> StoredSummaries()
{
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator((LPCSTR)CPeakStore::Folder(), ec))
    names.push_back(e.path().filename().string());
  return names;
}

// Opens the file with a summary, waits for it and closes it again (the summary is then stored).
void OpenUntilBuilt(const std::string& path)
{
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
  f.KeepPeakSummary(TRUE);
  ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
}

}  // namespace

namespace {

// Edits of every kind, each made with the builder held, so that the columns are first read with its
// blocks still to be redone, then once they are.
void WideColumnEdits(CWaveFile& f, const std::string& path, const Layout& t, int group)
{
  const struct {
    int first, per;
  } views[] = {{0, group},
               {0, 3 * group},
               {100, 2 * group + 77},
               {group - 256, group + 512},
               {5 * group + 1, 64 * 256 - 1},
               {12345, 150001},
               {0, 7 * group - 1}};
  struct Release {
    ~Release() { CPeakSummary::HoldBuilds(FALSE); }
  } release;
  auto edit = [&](const char* what, auto change) {
    SCOPED_TRACE(what);
    CPeakSummary::HoldBuilds(TRUE);
    change();
    for (int built = 0; built < 2; ++built) {
      if (built) {
        CPeakSummary::HoldBuilds(FALSE);
        ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
      }
      for (auto v : views) {
        SCOPED_TRACE(testing::Message() << v.per << " per column from " << v.first << ", built " << built);
        const int columns = (f.GetLength() - v.first) / v.per + 2;
        EXPECT_EQ(Columns(f, t, v.first, columns, v.per), FreshColumns(path, t, v.first, columns, v.per));
      }
    }
  };
  auto append = [&](int frames, int16_t value) {
    f.Seek(f.GetLength(), FILE_BEGIN);
    std::vector<int16_t> tail(2 * size_t(frames), value);
    ASSERT_EQ(f.Write(tail.data(), frames), frames);
    f.FlushHeader();
  };
  edit("opened", [] {});
  edit("written", [&] {
    const int16_t loud[2] = {32767, -32768};
    ASSERT_NE(f.Seek(3 * group + 5000, FILE_BEGIN), -1);
    ASSERT_EQ(f.Write(loud, 1), 1);
  });
  edit("inserted", [&] { ASSERT_TRUE(f.InsertFrames(777, 333)); });
  edit("deleted", [&] { ASSERT_TRUE(f.DeleteFrames(2 * group + 100, group + 999)); });
  // Makes the short last group whole.
  edit("appended", [&] { append(7000, -30000); });
  edit("appended a half", [&] { append(f.GetLength() / 2, 31000); });
  edit("cut", [&] {
    f.Seek(9 * group + 40, FILE_BEGIN);
    ASSERT_TRUE(f.Truncate());
    f.FlushHeader();
  });
}

}  // namespace

// Columns many blocks wide, over stretches whose loudness differs from block to block, fold as the
// samples do: on and off the edges of the summary's groups of blocks, past the short last group, and
// after every kind of edit, both while blocks are redone and once they are. A long file's summary
// read from the store keeps in step too, its store replaced meanwhile, and grown past its room.
TEST(PeakSummary, WideColumnsEqualAPlainReadAfterEdits)
{
  const int group = 64 * CPeakSummary::kBlockFrames;
  for (const bool bStored : {false, true}) {
    SCOPED_TRACE(bStored ? "from the store" : "built");
    CScratchFolder dir;
    const Layout t{2, 16, false};
    const int frames = (bStored ? 64 : 21) * group + 12345;
    Bytes data(size_t(frames) * 4);
    uint32_t seed = 5;
    for (int i = 0; i < frames; ++i) {
      if (i % CPeakSummary::kBlockFrames == 0) seed = seed * 1664525u + 1013904223u;
      const int loud = int(seed >> 17), step = (i * 37) % 101;  // a block's loudness, a ramp inside it
      const int16_t v[2] = {int16_t(loud * step / 100 * (i % 2 ? 1 : -1)), int16_t(-loud * step / 150)};
      std::memcpy(&data[size_t(i) * 4], v, 4);
    }
    WaveLayout w;
    const std::string path = dir / "wide.wav";
    WriteAll(path, BuildWave(w, data));
    if (bStored) OpenUntilBuilt(path);
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    f.KeepPeakSummary(TRUE);
    const int blocks = (frames + CPeakSummary::kBlockFrames - 1) / CPeakSummary::kBlockFrames;
    if (bStored) {
      // Ready at once: it was read from the store. Values stored for the file anew (by another
      // opening) do not change what this one holds.
      ASSERT_TRUE(f.GetPeakSummary()->IsBuilt(0, blocks));
      const CPeakLayout layout = {44, 2, 16, frames, CPeakSummary::kBlockFrames};
      const std::vector<short> junk(CPeakStore::ValueCount(layout), 99);
      const CString store = CPeakStore::PathFor(path.c_str(), Identity(path), frames);
      ASSERT_TRUE(CPeakStore::Save(store, path.c_str(), Identity(path), layout, junk, junk));
    }
    WideColumnEdits(f, path, t, group);
  }
}

TEST(PeakSummary, AStoredSummaryIsUsedOnlyForTheFileAsItWas)
{
  CScratchFolder dir;
  const Layout t{1, 16, false};
  const int frames = CPeakStore::kMinFrames, per = 8 * CPeakSummary::kBlockFrames, columns = frames / per;
  const std::string path = MakeFile(dir / "long.wav", t, frames);
  const CPeakLayout layout = {44, 1, 16, frames, CPeakSummary::kBlockFrames};
  const std::vector<short> low(frames / CPeakSummary::kBlockFrames, -1234), high(low.size(), 1234);
  std::vector<int16_t> planted((size_t)columns * 2);
  std::fill(planted.begin(), planted.begin() + columns, -1234);
  std::fill(planted.begin() + columns, planted.end(), 1234);

  // A summary stored for the file is what the columns show, with nothing to build.
  const CString store = CPeakStore::PathFor(path.c_str(), Identity(path), frames);
  ASSERT_FALSE(store.IsEmpty());
  ASSERT_TRUE(CPeakStore::Save(store, path.c_str(), Identity(path), layout, low, high));
  {
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    f.KeepPeakSummary(TRUE);
    EXPECT_EQ(Columns(f, t, 0, columns, per), planted);
  }

  // A file written since then does not take it: the columns are the samples', and once built the
  // summary stored is the file's own.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  {
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(44 + 2 * 1000);
    out.write("\x01\x00", 2);
  }
  const std::vector<int16_t> written = FreshColumns(path, t, 0, columns, per);
  {
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    f.KeepPeakSummary(TRUE);
    EXPECT_EQ(Columns(f, t, 0, columns, per), written);
    ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
  }
  std::vector<short> storedLow(low.size()), storedHigh(low.size());
  const CString current = CPeakStore::PathFor(path.c_str(), Identity(path), frames);
  ASSERT_TRUE(CPeakStore::Load(current, Identity(path), layout, storedLow.data(), storedHigh.data()));
  EXPECT_NE(storedLow, low);
  {
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    f.KeepPeakSummary(TRUE);
    ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
    EXPECT_EQ(Columns(f, t, 0, columns, per), written);
  }
  EXPECT_EQ(StoredSummaries().size(), 1u);
}

TEST(PeakSummary, ADamagedStoredSummaryIsIgnoredAndReplaced)
{
  CScratchFolder dir;
  const Layout t{2, 8, true};
  const int frames = CPeakStore::kMinFrames + 1000, per = 3000, columns = frames / per + 1;
  const std::string path = MakeFile(dir / "long8.wav", t, frames);
  const std::vector<int16_t> fresh = FreshColumns(path, t, 0, columns, per);
  OpenUntilBuilt(path);
  const CString store = CPeakStore::PathFor(path.c_str(), Identity(path), frames);
  const Bytes good = ReadAll((LPCSTR)store);
  ASSERT_GT(good.size(), 76u);

  const struct {
    const char* what;
    size_t keep;     // bytes kept
    size_t flipped;  // byte changed, or none
  } damages[] = {{"cut short", good.size() - 3, 0},
                 {"a value changed", good.size(), good.size() - 5},
                 {"the header changed", good.size(), 9},
                 {"only the start", 20, 0},
                 {"empty", 0, 0}};
  for (const auto& d : damages) {
    SCOPED_TRACE(d.what);
    Bytes bad = good;
    bad.resize(d.keep);
    if (d.flipped) bad.at(d.flipped) ^= 0x5A;
    WriteAll((LPCSTR)store, bad);
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    f.SetConvert8Bit(TRUE);
    f.KeepPeakSummary(TRUE);
    EXPECT_EQ(Columns(f, t, 0, columns, per), fresh);
    ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
    EXPECT_EQ(Columns(f, t, 0, columns, per), fresh);
    f.Close();
    EXPECT_EQ(ReadAll((LPCSTR)store), good);
  }
}

TEST(PeakSummary, TheStoreKeepsOnlyCurrentSummariesOfTheNewestFiles)
{
  CScratchFolder dir;
  // Short files and the program's own temporary files get none.
  const std::string path = MakeFile(dir / "short.wav", {1, 8, false}, 1000);
  EXPECT_TRUE(CPeakStore::PathFor(path.c_str(), Identity(path), CPeakStore::kMinFrames - 1).IsEmpty());
  const std::string temp = (LPCSTR)CDiskFile::MakeTempFileName("WAV");
  EXPECT_TRUE(CPeakStore::PathFor(temp.c_str(), Identity(temp), CPeakStore::kMinFrames).IsEmpty());

  // Summaries of files gone or changed go at the next store, and of the rest only the newest stay.
  auto store = [&](const std::string& file) {
    const CPeakLayout layout = {44, 1, 8, 1000, CPeakSummary::kBlockFrames};
    const std::vector<short> values(4, 1);
    const BY_HANDLE_FILE_INFORMATION info = Identity(file);
    const CString where = CPeakStore::PathFor(file.c_str(), info, CPeakStore::kMinFrames);
    EXPECT_TRUE(CPeakStore::Save(where, file.c_str(), info, layout, values, values));
    return std::string((LPCSTR)where);
  };
  auto make = [&](const std::string& name) { return MakeFile(dir / name, {1, 8, false}, 1000); };
  const std::string gone = store(make("gone.wav")), changed = store(make("changed.wav"));
  const std::string keptFile = make("kept.wav");
  std::filesystem::remove(dir / "gone.wav");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  std::ofstream(dir / "changed.wav", std::ios::app) << "more";
  const std::string kept = store(keptFile);
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_FALSE(std::filesystem::exists(changed));
  EXPECT_TRUE(std::filesystem::exists(kept));
  for (int i = 0; i < CPeakStore::kKeep + 5; ++i) store(make("many" + std::to_string(i) + ".wav"));
  EXPECT_EQ(StoredSummaries().size(), (size_t)CPeakStore::kKeep);

  // A summary left half written by a program that stopped goes once it is old; one that another
  // program is writing now stays, and so does a stranger's file.
  const std::filesystem::path folder = (LPCSTR)CPeakStore::Folder();
  auto plant = [&](const char* name, std::chrono::minutes age) {
    std::ofstream(folder / name) << "half";
    std::filesystem::last_write_time(folder / name, std::filesystem::file_time_type::clock::now() - age);
    return folder / name;
  };
  const auto stale = plant("new1A2B.TMP", std::chrono::minutes(6));
  const auto writing = plant("new3C4D.TMP", std::chrono::minutes(0));
  const auto nearly = plant("new5E6F.TMP", std::chrono::minutes(4));
  const auto other = plant("other.TMP", std::chrono::minutes(60));
  CPeakStore::Prune(folder.c_str());
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(writing));
  EXPECT_TRUE(std::filesystem::exists(nearly));
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_EQ(StoredSummaries().size(), (size_t)CPeakStore::kKeep + 3);
}

namespace {

// A file written as a command writes its result: a fresh file collecting its peaks, frames put down
// in uneven pieces from the first, then closed. 8-bit data widened is written as 16-bit samples.
void WriteCollected(const std::string& path, const Layout& t, const Bytes& data)
{
  CWaveFile f;
  ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
  CWaveHeader h;
  h.m_nChannels = (WORD)t.channels;
  h.m_wBitsPerSample = (WORD)t.bits;
  h.m_nSamplesPerSec = 44100;
  h.m_nBlockAlign = (WORD)(t.channels * t.bits / 8);
  h.m_nAvgBytesPerSec = h.m_nBlockAlign * 44100;
  ASSERT_TRUE(f.SetHeader(h));
  f.SetConvert8Bit(t.widen);
  f.CollectPeaks();
  const int frameBytes = t.channels * t.bits / 8, frames = int(data.size() / frameBytes);
  const int pieces[] = {1000, 37, 4099, 256, 1, 70000};
  for (int done = 0, i = 0; done < frames; ++i) {
    const int n = std::min(pieces[i % 6], frames - done);
    const uint8_t* p = data.data() + size_t(done) * frameBytes;
    if (t.widen) {
      std::vector<int16_t> wide(size_t(n) * t.channels);
      for (size_t k = 0; k < wide.size(); ++k) wide[k] = int16_t((p[k] - 128) * 256);
      ASSERT_EQ(f.Write(wide.data(), n), n);
    } else {
      ASSERT_EQ(f.Write(p, n), n);
    }
    done += n;
  }
  ASSERT_EQ(f.FlushHeader(), 44);
  ASSERT_TRUE(f.Close());
}

}  // namespace

// A summary handed over at the opening is stored as a built one would be: the next opening reads it
// from the store, ready at once and as the samples give it.
TEST(PeakSummary, AHandedOverSummaryIsStoredForTheNextOpening)
{
  CScratchFolder dir;
  // Just over the store's least length, and several runs of values written out as collected.
  const int kLengths[] = {CPeakStore::kMinFrames + 1000,
                          CPeakStore::kMinFrames + (2 * CPeakCollector::kChunkBlocks + 3) * 256 + 99};
  for (const Layout& t : {Layout{2, 16, false}, Layout{1, 8, true}})
    for (const int frames : kLengths) {
      SCOPED_TRACE(testing::Message() << t.channels << " channels, " << t.bits << " bits, " << frames);
      const int per = 3001, columns = frames / per + 1;
      const int blocks = (frames + CPeakSummary::kBlockFrames - 1) / CPeakSummary::kBlockFrames;
      const std::string path = dir / "handed.wav";
      WriteCollected(path, t, Noise(size_t(frames) * t.channels * t.bits / 8, t.bits, 21));
      const CString store = CPeakStore::PathFor(path.c_str(), Identity(path), frames);
      ASSERT_FALSE(store.IsEmpty());
      const std::vector<int16_t> fresh = FreshColumns(path, t, 0, columns, per);
      for (const char* opening : {"handed over", "read from the store"}) {
        SCOPED_TRACE(opening);
        CWaveFile f;
        ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
        f.SetConvert8Bit(t.widen);
        f.KeepPeakSummary(TRUE);
        short low[2], high[2];
        EXPECT_TRUE(f.GetPeakSummary()->IsBuilt(0, blocks));
        EXPECT_TRUE(f.GetPeakSummary()->Fold(0, blocks, low, high));
        EXPECT_EQ(Columns(f, t, 0, columns, per), fresh);
        f.Close();
        EXPECT_TRUE(std::filesystem::exists((LPCSTR)store));
      }
    }
}

// The summary of a file just written whole is ready as the file opens, and reads as the samples do;
// a file changed after its writer closed it, or written out of order, is read afresh.
TEST(PeakSummary, AFileWrittenInOrderHandsItsSummaryToItsNextOpening)
{
  CScratchFolder dir;
  const Layout layouts[] = {{2, 16, false}, {1, 16, false}, {2, 8, false}, {1, 8, true}};
  const int frames = 300007, per = 2999;
  const int columns = frames / per + 2,
            blocks = (frames + CPeakSummary::kBlockFrames - 1) / CPeakSummary::kBlockFrames;
  for (const Layout& t : layouts) {
    SCOPED_TRACE(testing::Message() << t.channels << " channels, " << t.bits << " bits, widen " << t.widen);
    const std::string path = dir / "written.wav";
    WriteCollected(path, t, Noise(size_t(frames) * t.channels * t.bits / 8, t.bits, 11));
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    f.SetConvert8Bit(t.widen);
    f.KeepPeakSummary(TRUE);
    std::vector<short> low(t.channels), high(t.channels);
    EXPECT_TRUE(f.GetPeakSummary()->Fold(0, blocks, low.data(), high.data()));
    EXPECT_EQ(Columns(f, t, 13, columns, per), FreshColumns(path, t, 13, columns, per));
    // An edit after the opening still shows.
    const int16_t loud[2] = {32767, -32768};
    ASSERT_NE(f.Seek(150000, FILE_BEGIN), -1);
    ASSERT_EQ(f.Write(loud, 1), 1);
    ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
    EXPECT_EQ(Columns(f, t, 13, columns, per), FreshColumns(path, t, 13, columns, per));
  }

  const Layout t{2, 16, false};
  const std::string path = dir / "changed.wav";
  auto open = [&](CWaveFile& f) {
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    f.KeepPeakSummary(TRUE);
    ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
  };
  // A long file's values go to the store as they are written.
  for (const int length : {frames, CPeakStore::kMinFrames + 3 * CPeakCollector::kChunkBlocks * 256 + 77}) {
    SCOPED_TRACE(
      testing::Message() << "changed in place after the writer closed it, length and all else kept, "
                         << length << " frames");
    WriteCollected(path, t, Noise(size_t(length) * 4, 16, 12));
    CWaveFile g;
    ASSERT_TRUE(g.Open(path.c_str(), DISKFILE_MODE_READWRITE));
    const int16_t loud[2] = {-32768, 32767};
    ASSERT_NE(g.Seek(222222, FILE_BEGIN), -1);
    ASSERT_EQ(g.Write(loud, 1), 1);
    ASSERT_TRUE(g.Close());
    CWaveFile f;
    open(f);
    const int n = length / per + 2;
    EXPECT_EQ(Columns(f, t, 0, n, per), FreshColumns(path, t, 0, n, per));
  }
  {
    SCOPED_TRACE("a piece written again while writing");
    Bytes data = Noise(size_t(frames) * 4, 16, 13);
    CWaveFile w;
    ASSERT_TRUE(w.Open(path.c_str(), DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE));
    CWaveHeader h;
    h.m_nChannels = 2;
    h.m_wBitsPerSample = 16;
    h.m_nSamplesPerSec = 44100;
    h.m_nBlockAlign = 4;
    h.m_nAvgBytesPerSec = 4 * 44100;
    ASSERT_TRUE(w.SetHeader(h));
    w.CollectPeaks();
    ASSERT_EQ(w.Write(data.data(), frames), frames);
    const int16_t loud[2] = {32767, 32767};
    ASSERT_NE(w.Seek(5000, FILE_BEGIN), -1);
    ASSERT_EQ(w.Write(loud, 1), 1);
    ASSERT_EQ(w.FlushHeader(), 44);
    ASSERT_TRUE(w.Close());
    CWaveFile f;
    open(f);
    EXPECT_EQ(Columns(f, t, 0, columns, per), FreshColumns(path, t, 0, columns, per));
  }
}

// A group file read at the start sets the temporary folder while the summaries of the windows it opened
// build: the builder's thread read the folder as it was being set (a data race), and wrote into the new one.
TEST(PeakSummary, TheTemporaryFolderSetWhileASummaryBuildsIsNotReadByItsThread)
{
  CScratchFolder dir;
  const Layout t{1, 16, false};
  const int frames = CPeakStore::kMinFrames;
  const std::string path = MakeFile(dir / "long.wav", t, frames);
  const std::string other = dir / "other";
  std::filesystem::create_directories(other);
  const CString saved = g_strTempFolder;
  const CString store = CPeakStore::PathFor(path.c_str(), Identity(path), frames);
  {
    CWaveFile f;
    ASSERT_TRUE(f.Open(path.c_str(), DISKFILE_MODE_READ));
    f.KeepPeakSummary(TRUE);
    for (int i = 0; i < 1000; ++i) g_strTempFolder = i % 2 ? CString(other.c_str()) : saved;
    ASSERT_TRUE(f.GetPeakSummary()->WaitUntilBuilt());
  }
  g_strTempFolder = saved;
  EXPECT_TRUE(std::filesystem::exists((LPCSTR)store)) << "stored where the summary began";
  EXPECT_FALSE(std::filesystem::exists(other + "/orvapeak")) << "nothing in the folder set meanwhile";
}
