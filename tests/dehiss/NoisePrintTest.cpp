#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "DeHissTestSupport.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/user/MessageBox.h"
#include "restoration/DeHissIO.h"
#include "restoration/MemoryWaveView.h"
#include "restoration/NoisePrint.h"
#include "restoration/NoisePrintEstimate.h"
#include "restoration/NoisePrintManager.h"

#include "resources/ProgramResources.h"
#include "tests/support/FileFaults.h"

using namespace dehisstest;

namespace {

struct CRecorder : CDeHissProgress {
  std::vector<UINT> errors;
  int cancelAt = -1;
  int SetPercent(int nPercent, BOOL) override { return cancelAt >= 0 && nPercent >= cancelAt; }
  void ErrorMessage(UINT nId) override { errors.push_back(nId); }
  void InfoMessage(const char*) override {}
};

BOOL ReadBytes(CNoisePrint& print, std::vector<BYTE> bytes)
{
  CMemFile file(bytes.data(), UINT(bytes.size()));
  CArchive ar(&file, CArchive::load);
  return print.Read(ar);
}

// A print taken from white noise: models and curves of every size.
CNoisePrint NoisePrintOf(int channels)
{
  const int frames = 8192;
  CMemoryWaveView view(channels, 22050, 16);
  view.SetFrames16(ToShort(WhiteNoise(frames * channels, 300.0, 3)));
  view.m_nBlockStart = 0;
  view.m_nBlockEnd = frames - 1;
  CRecorder r;
  EXPECT_TRUE(TakeNoisePrint(view, r));
  CNoisePrint print = GetCurrentNoisePrint();
  print.SetName("Tape hiss");
  return print;
}

// Takes and libraries write into the program folder: every test of this program gets a
// temporary one, never the user's.
class CTemporaryHome : public testing::Environment {
 public:
  void SetUp() override { m_pFolder = std::make_unique<CProgramFolder>("home"); }
  void TearDown() override { m_pFolder.reset(); }

 private:
  std::unique_ptr<CProgramFolder> m_pFolder;
};
testing::Environment* const g_pHome = testing::AddGlobalTestEnvironment(new CTemporaryHome);

}  // namespace

TEST(NoisePrint, RawBlockLayout)
{
  CNoisePrint print;
  print.SetName("Hiss");
  print.m_raw.left[2].m_nValid = 1;
  print.m_raw.nSampleRate = 44100;
  print.m_raw.nChannels = 2;
  const BYTE* raw = reinterpret_cast<const BYTE*>(&print.m_raw);
  EXPECT_EQ(raw[0], 39);
  EXPECT_EQ(std::memcmp(raw + 2, "Hiss", 5), 0);
  EXPECT_EQ(raw[302 + 2 * 94], 1);
  LONG rate;
  std::memcpy(&rate, raw + 1242, 4);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(raw[1248], 2);
  EXPECT_FALSE(print.SetName("a name that is longer than the field"));
  EXPECT_EQ(print.GetName(), CString("Hiss"));
}

TEST(NoisePrint, RoundTripsByteForByteThroughStreamExportAndLibrary)
{
  for (int channels : {1, 2}) {
    CNoisePrint print = NoisePrintOf(channels);
    ASSERT_EQ(print.m_nSets, channels == 1 ? 1 : 3);
    const std::vector<BYTE> bytes = StreamBytes(print);

    CNoisePrint copy;
    ASSERT_TRUE(ReadBytes(copy, bytes));
    EXPECT_EQ(StreamBytes(copy), bytes);

    CMemFile file;
    ASSERT_TRUE(print.WriteExportFile(file));
    file.SeekToBegin();
    CNoisePrint imported;
    ASSERT_EQ(imported.ReadExportFile(file), CNoisePrint::IMPORT_OK);
    EXPECT_EQ(StreamBytes(imported), bytes);

    CProgramFolder folder;
    GetCurrentNoisePrint() = print;
    GetCurrentNoiseModels().m_bLoaded = 1;
    {
      CNoisePrintManager library;
      ASSERT_EQ(library.Add("Tape hiss"), 0);
      ASSERT_TRUE(library.Save());
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("orvawin.npl.new")));
    CNoisePrintManager reloaded;
    ASSERT_EQ(reloaded.GetCount(), 1);
    EXPECT_EQ(StreamBytes(*reloaded.GetAt(0)), bytes);
  }
}

TEST(NoisePrint, OlderVersionsLoadAndAreWrittenAsTheCurrentOne)
{
  CNoisePrint print = NoisePrintOf(1);
  // A bare record (version 33): the model curves are rebuilt from the models.
  CNoisePrint bare;
  bare.m_raw = print.m_raw;
  bare.m_raw.nVersion = 33;
  std::vector<BYTE> bytes(reinterpret_cast<BYTE*>(&bare.m_raw),
                          reinterpret_cast<BYTE*>(&bare.m_raw) + sizeof(NOISEPRINTRAW));
  CNoisePrint loaded;
  ASSERT_TRUE(ReadBytes(loaded, bytes));
  EXPECT_EQ(loaded.m_raw.nVersion, 39);
  ASSERT_EQ(loaded.m_nSets, 1);
  ASSERT_EQ(loaded.m_model[0].size(), 5u);
  EXPECT_EQ(loaded.m_model[0][2].GetCount(), 256);

  // Version 34 has no origin flags, 35 only the default one.
  for (SHORT version : {34, 35}) {
    std::vector<BYTE> s = StreamBytes(print);
    std::memcpy(s.data(), &version, 2);
    s.resize(s.size() - (version == 34 ? 8 : 4));
    CNoisePrint old;
    ASSERT_TRUE(ReadBytes(old, s)) << version;
    EXPECT_EQ(old.m_raw.nVersion, 39);
    EXPECT_EQ(StreamBytes(old).size(), StreamBytes(print).size());
  }
}

// Counts, sizes, names and magic read from files are checked before use: a crafted file loads
// nothing, allocates nothing beyond the file and leaves the print as it was.
TEST(NoisePrint, CraftedStreamsAreRefused)
{
  CNoisePrint print = NoisePrintOf(1);
  const std::vector<BYTE> good = StreamBytes(print);
  auto patch = [&](size_t at, LONG value) {
    std::vector<BYTE> b = good;
    std::memcpy(b.data() + at, &value, 4);
    return b;
  };
  auto patchFloat = [&](size_t at, float value) {
    std::vector<BYTE> b = good;
    std::memcpy(b.data() + at, &value, 4);
    return b;
  };
  const size_t afterRaw = sizeof(NOISEPRINTRAW);
  const size_t level = offsetof(NOISEPRINTRAW, left) + offsetof(CNoiseModel, m_fLevel);
  const size_t coefficient =
    offsetof(NOISEPRINTRAW, right) + 2 * sizeof(CNoiseModel) + offsetof(CNoiseModel, m_a);
  std::vector<BYTE> noTerminator = good;
  std::memset(noTerminator.data() + 2, 'x', 32);
  const LONGLONG model = offsetof(NOISEPRINTRAW, left);
  const LONGLONG rightModel = offsetof(NOISEPRINTRAW, right) + 2 * sizeof(CNoiseModel);
  const LONGLONG rate = offsetof(NOISEPRINTRAW, nSampleRate);
  // The first curve follows the channels, the set count and the first curve count.
  const LONGLONG firstCurve = afterRaw + 12;
  using E = NoisePrintError;
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    E error;
    LONGLONG nOffset;
  };
  const Case cases[] = {
    {"short raw block", std::vector<BYTE>(good.begin(), good.begin() + 1000), E::shortStream, 0},
    {"cut in the curves", std::vector<BYTE>(good.begin(), good.end() - 700), E::shortStream, -1},
    {"set count 7", patch(afterRaw + 4, 7), E::badLayout, afterRaw},
    {"set count -1", patch(afterRaw + 4, -1), E::badLayout, afterRaw},
    {"channels 9", patch(afterRaw, 9), E::badLayout, afterRaw},
    {"level NaN", patchFloat(level, std::nanf("")), E::badModel, model},
    {"level infinite", patchFloat(level, INFINITY), E::badModel, model},
    {"level 1e30", patchFloat(level, 1e30f), E::badModel, model},
    {"level negative", patchFloat(level, -1.0f), E::badModel, model},
    {"coefficient -inf", patchFloat(coefficient, -INFINITY), E::badModel, rightModel},
    {"rate 0", patch(rate, 0), E::badRate, rate},
    {"rate -44100", patch(rate, -44100), E::badRate, rate},
    {"curve count 1e9", patch(afterRaw + 8, 1000000000), E::badCurveCount, afterRaw + 8},
    {"point count 1e8", patch(afterRaw + 12, 100000000), E::badCurve, firstCurve},
    {"point count -5", patch(afterRaw + 12, -5), E::badCurve, firstCurve},
    {"version 77",
     [&] {
       std::vector<BYTE> b = good;
       b[0] = 77;
       return b;
     }(),
     E::badVersion, 0},
    {"name without terminator", noTerminator, E::badName, offsetof(NOISEPRINTRAW, szName)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CNoisePrint target = NoisePrintOf(1);
    target.SetName("Unchanged");
    const std::vector<BYTE> before = StreamBytes(target);
    EXPECT_FALSE(ReadBytes(target, c.bytes));
    EXPECT_EQ(StreamBytes(target), before);
    EXPECT_EQ(c.error, target.GetReadFault().error);
    // A cut curve is refused at its start, somewhere after the first curve.
    if (c.nOffset < 0)
      EXPECT_GE(target.GetReadFault().nOffset, firstCurve);
    else
      EXPECT_EQ(c.nOffset, target.GetReadFault().nOffset);
  }

  CNoisePrint target;
  CMemFile notAPrint;
  notAPrint.Write("RIFF....WAVE", 12);
  notAPrint.SeekToBegin();
  EXPECT_EQ(target.ReadExportFile(notAPrint), CNoisePrint::IMPORT_NOT_A_PRINT);
  EXPECT_EQ(NoisePrintError::notAPrint, target.GetReadFault().error);
  CMemFile cut;
  cut.Write("ORVANPT", 7);
  cut.Write(good.data(), 600);
  cut.SeekToBegin();
  EXPECT_EQ(target.ReadExportFile(cut), CNoisePrint::IMPORT_DAMAGED);
  // Offsets in an export file count its 7 leading bytes.
  EXPECT_EQ(NoisePrintError::shortStream, target.GetReadFault().error);
  EXPECT_EQ(7, target.GetReadFault().nOffset);
  EXPECT_EQ(target.m_nSets, 0);
}

TEST(NoisePrint, BuiltInDefaultLoads)
{
  OrvaLoadProgramResources();
  WAVEFORMATEX stereo = {};
  stereo.nChannels = 2;
  stereo.nSamplesPerSec = 44100;
  stereo.wBitsPerSample = 16;
  CNoisePrint print;
  ASSERT_TRUE(print.LoadDefault(stereo));
  EXPECT_EQ(print.GetName(), CString("Default"));
  EXPECT_EQ(LONG(print.m_raw.nSampleRate), 44100);  // a copy: the packed field is not aligned
  EXPECT_EQ(print.m_raw.nChannels, 2);
  EXPECT_EQ(print.m_raw.bHasSample, 0);
  EXPECT_EQ(print.m_bDefaultOrigin, 1);
  ASSERT_EQ(print.m_nSets, 3);
  const int points[5] = {128, 128, 256, 512, 1024};
  for (int set = 0; set < 3; ++set)
    for (int s = 0; s < 5; ++s) {
      const CGraphCurve* c = print.ModelCurve(set, s);
      ASSERT_NE(c, nullptr);
      ASSERT_EQ(c->GetCount(), points[s]);
      // Hiss of about -61 dBFS rising to the top: values in the range the display shows.
      EXPECT_GT(c->GetValue(points[s] - 1), c->GetValue(4));
      EXPECT_GT(c->GetValue(0), -110.0);
      EXPECT_LT(c->GetValue(points[s] - 1), -40.0);
    }
}

TEST(NoisePrint, OffsetAndResample)
{
  CNoisePrint print = NoisePrintOf(1);
  const std::vector<BYTE> before = StreamBytes(print);
  print.OffsetCurves(6.0);
  EXPECT_NE(StreamBytes(print), before);
  print.OffsetCurves(-6.0);
  const CNoisePrint reference = NoisePrintOf(1);
  for (int s = 0; s < 5; ++s)
    for (int i = 0; i < print.m_model[0][size_t(s)].GetCount(); i += 17)
      EXPECT_NEAR(print.m_model[0][size_t(s)].GetValue(i), reference.m_model[0][size_t(s)].GetValue(i), 1e-9);

  // From the 128-point curve into the 1024-point one: linear runs of 8.
  print.Resample(0);
  const CGraphCurve& ref = print.m_model[0][0];
  const CGraphCurve& big = print.m_model[0][4];
  ASSERT_EQ(big.GetCount(), 1024);
  for (int j : {0, 5, 60}) {
    EXPECT_DOUBLE_EQ(big.GetValue(8 * j), ref.GetValue(j));
    EXPECT_NEAR(big.GetValue(8 * j + 4), (ref.GetValue(j) + ref.GetValue(j + 1)) / 2, 1e-9);
  }
  EXPECT_EQ(big.Handles().size(), ref.Handles().size());
}

TEST(NoisePrintEstimation, ModelsOfWhiteNoise)
{
  const int frames = 16384;
  const double sigma = 300.0;
  CMemoryWaveView view(1, 22050, 16);
  view.SetFrames16(ToShort(WhiteNoise(frames, sigma, 5)));
  view.m_strPath = "/music/side A.wav";
  CNoiseEstimateRequest req;
  req.m_pSource = &view;
  req.m_nStart = 0;
  req.m_nEnd = frames - 1;
  CRecorder r;
  ASSERT_EQ(EstimateNoisePrintFromBlock(req, r), 0);
  const CCurrentNoiseModels& m = GetCurrentNoiseModels();
  // The models remember their recording, and a print made from them carries its path.
  EXPECT_STREQ(m.m_strSource, "/music/side A.wav");
  CNoisePrint print;
  print.LoadSettings(&view);
  EXPECT_STREQ(print.m_raw.szSource, "/music/side A.wav");
  for (int s = 0; s < 5; ++s) {
    ASSERT_EQ(m.m_left[s].m_nValid, 1);
    // The high part of white noise after the low-part split (a = 0.98) keeps about 0.97 of it.
    const double expected = 0.97 * sigma * sigma * (s == 0 ? 0.5 : 1.0);
    EXPECT_NEAR(m.m_left[s].m_fLevel / expected, 1.0, 0.1) << s;
  }

  // A view of more than two channels is refused.
  CMemoryWaveView wide(3, 22050, 16);
  wide.SetFrames16(std::vector<SHORT>(3 * 4096, 100));
  req.m_pSource = &wide;
  req.m_nEnd = 4095;
  EXPECT_EQ(EstimateNoisePrintFromBlock(req, r), 1);
  EXPECT_EQ(r.errors.back(), UINT(IDS_DEHISS_BAD_FORMAT));
  req.m_pSource = &view;

  // Too short a block, and silence (no usable model: the take falls back to the spectra).
  req.m_nEnd = 2046;
  EXPECT_EQ(EstimateNoisePrintFromBlock(req, r), 1);
  EXPECT_EQ(r.errors.back(), UINT(IDS_NOISEPRINT_BLOCK_TOO_SMALL));
  CMemoryWaveView silent(1, 22050, 16);
  silent.SetFrames16(std::vector<SHORT>(4096, 0));
  silent.m_nBlockStart = 0;
  silent.m_nBlockEnd = 4095;
  EXPECT_TRUE(TakeNoisePrint(silent, r));
  EXPECT_EQ(GetCurrentNoisePrint().m_bSpectrumOrigin, 1);

  // A cancel leaves no print loaded and names it "none".
  r.cancelAt = 10;
  view.m_nBlockStart = 0;
  view.m_nBlockEnd = frames - 1;
  EXPECT_FALSE(TakeNoisePrint(view, r));
  EXPECT_EQ(GetCurrentNoiseModels().m_bLoaded, 0);
  EXPECT_EQ(CurrentNoisePrintName(), CString("none"));
}

TEST(NoisePrintLibrary, EmptyLibraryNamesAndRemoval)
{
  CProgramFolder folder;
  CRecorder r;
  {
    CNoisePrintManager library(&r);
    EXPECT_EQ(library.GetCount(), 0);
    ASSERT_TRUE(library.Save());
  }
  EXPECT_EQ(FileBytes(folder.File("orvawin.npl")), (std::vector<BYTE>{0, 0, 1, 0, 0, 0}));

  GetCurrentNoisePrint() = NoisePrintOf(1);
  GetCurrentNoiseModels().m_bLoaded = 1;
  CNoisePrintManager library(&r);
  ASSERT_EQ(library.Add("Default"), 0);
  struct Case {
    const char* name;
    int result;
    UINT error;
  };
  const Case cases[] = {
    {"none", -1, IDS_NOISEPRINT_INVALID_NAME},
    {"Anonymous", -1, IDS_NOISEPRINT_INVALID_NAME},
    {"default", -1, IDS_NOISEPRINT_NAME_EXISTS},
    {"a name of thirty-two characters!", -1, IDS_NOISEPRINT_NAME_TOO_LONG},
    {"NONE", 1, 0},
  };
  for (const Case& c : cases) {
    r.errors.clear();
    EXPECT_EQ(library.Add(c.name), c.result) << c.name;
    if (c.error) {
      ASSERT_EQ(r.errors.size(), 1u) << c.name;
      EXPECT_EQ(r.errors[0], c.error) << c.name;
    }
  }
  EXPECT_EQ(library.Rename(1, "NONE"), -1);  // its own name counts as taken
  EXPECT_EQ(library.Rename(1, "Groove"), 1);
  EXPECT_EQ(library.Select(1), 1);
  EXPECT_EQ(CurrentNoisePrintName(), CString("Groove"));
  EXPECT_EQ(library.Remove(0), 0);
  EXPECT_EQ(library.Remove(0), -1);
  EXPECT_EQ(library.GetCount(), 0);
  EXPECT_EQ(library.Remove(0), -1);
}

TEST(NoisePrintLibrary, DamagedLibraryKeepsWholeEntriesAndSaysSo)
{
  CProgramFolder folder;
  GetCurrentNoisePrint() = NoisePrintOf(1);
  GetCurrentNoiseModels().m_bLoaded = 1;
  {
    CNoisePrintManager library;
    library.Add("One");
    library.Add("Two");
    ASSERT_TRUE(library.Save());
  }
  std::vector<BYTE> bytes = FileBytes(folder.File("orvawin.npl"));
  bytes[0] = 5;  // claims five entries
  bytes.resize(bytes.size() - 4);
  std::ofstream(folder.File("orvawin.npl"), std::ios::binary)
    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  CRecorder r;
  CNoisePrintManager library(&r);
  EXPECT_EQ(library.GetCount(), 2);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], UINT(IDS_NOISEPRINT_LIBRARY_DAMAGED));
  // The damaged file is kept beside; the library goes on with the two whole prints.
  EXPECT_EQ(FileBytes(folder.File("orvawin.npl.bak")), bytes);
  CRecorder again;
  CNoisePrintManager reread(&again);
  EXPECT_EQ(reread.GetCount(), 2);
  EXPECT_TRUE(again.errors.empty());

  // A huge count with a short file allocates nothing and loads nothing.
  std::ofstream(folder.File("orvawin.npl"), std::ios::binary).write("\xff\xff\x01", 3);
  r.errors.clear();
  CNoisePrintManager empty(&r);
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_EQ(r.errors.size(), 1u);
}

TEST(NoisePrintLibrary, ImportAndExportSayWhenTheyFail)
{
  CProgramFolder folder;
  CRecorder r;
  CNoisePrint print = NoisePrintOf(1);
  const std::string good = folder.File("hiss.npt");
  ASSERT_TRUE(CNoisePrintManager::ExportNoisePrint(good.c_str(), print, r));
  EXPECT_TRUE(r.errors.empty());

  // An export that cannot be written says so and leaves no file.
  const std::string bad = folder.File("missing-folder/hiss.npt");
  EXPECT_FALSE(CNoisePrintManager::ExportNoisePrint(bad.c_str(), print, r));
  EXPECT_EQ(r.errors, std::vector<UINT>{IDS_NOISEPRINT_WRITE_FAILED});
  EXPECT_FALSE(std::filesystem::exists(bad));

  // An export that fails over an existing file keeps that file whole and leaves nothing beside it.
  const std::vector<BYTE> before = FileBytes(good);
  r.errors.clear();
  {
    OrvaFileFaults f;
    f.strPathPart = folder.File("");
    f.nFailWrite = 1;
    CFileFaults failing(f);
    CNoisePrint other = NoisePrintOf(2);
    EXPECT_FALSE(CNoisePrintManager::ExportNoisePrint(good.c_str(), other, r));
  }
  EXPECT_EQ(r.errors, std::vector<UINT>{IDS_NOISEPRINT_WRITE_FAILED});
  EXPECT_EQ(FileBytes(good), before);
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(good).parent_path()))
    EXPECT_EQ(entry.path().filename().string().rfind("npx", 0), std::string::npos) << entry.path();

  // Imports of a cut file and of a file of another kind say so and keep the current print.
  std::vector<BYTE> bytes = FileBytes(good);
  const std::string cut = folder.File("cut.npt"), other = folder.File("other.npt");
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 900);
  std::ofstream(other, std::ios::binary).write("RIFF1234WAVEfmt ", 16);
  GetCurrentNoisePrint() = CNoisePrint();
  GetCurrentNoisePrint().SetName("Kept");
  struct Case {
    std::string path;
    UINT error;
  };
  const Case cases[] = {{cut, IDS_NOISEPRINT_READ_FAILED},
                        {other, IDS_NOISEPRINT_NOT_A_PRINT},
                        {folder.File("absent.npt"), IDS_NOISEPRINT_READ_FAILED}};
  for (const Case& c : cases) {
    r.errors.clear();
    EXPECT_FALSE(CNoisePrintManager::ImportNoisePrint(c.path.c_str(), r)) << c.path;
    EXPECT_EQ(r.errors, std::vector<UINT>{c.error}) << c.path;
    EXPECT_EQ(GetCurrentNoisePrint().GetName(), CString("Kept"));
  }
  r.errors.clear();
  ASSERT_TRUE(CNoisePrintManager::ImportNoisePrint(good.c_str(), r));
  EXPECT_EQ(GetCurrentNoisePrint().GetName(), CString("Tape hiss"));
  EXPECT_EQ(GetCurrentNoiseModels().m_bLoaded, 1);
}

// A take from a block of half a second or more writes the working sample "0.nps"; the library
// keeps a copy per entry, brings it back on Select and deletes it on Remove.
TEST(NoisePrintLibrary, AuditionSamplesFollowTheEntries)
{
  CProgramFolder folder;
  CMemoryWaveView view(1, 22050, 16);
  view.SetFrames16(ToShort(WhiteNoise(22050, 300.0, 8)));
  view.m_nBlockStart = 20000;
  view.m_nBlockEnd = 2000;
  CRecorder r;
  ASSERT_TRUE(TakeNoisePrint(view, r));
  EXPECT_EQ(GetCurrentNoisePrint().m_raw.bHasSample, 1);
  EXPECT_EQ(CurrentNoisePrintName(), CString("Anonymous"));
  EXPECT_EQ(std::filesystem::file_size(folder.File("0.nps")), 44u + 2u * 11025u);

  CNoisePrintManager library(&r);
  ASSERT_EQ(library.Add("Hum"), 0);
  EXPECT_EQ(library.GetAt(0)->m_raw.nSampleNumber, 1);
  EXPECT_TRUE(std::filesystem::exists(folder.File("1.nps")));
  std::filesystem::remove(folder.File("0.nps"));
  EXPECT_EQ(library.Select(0), 0);
  EXPECT_TRUE(std::filesystem::exists(folder.File("0.nps")));
  EXPECT_EQ(library.Remove(0), -1);
  EXPECT_FALSE(std::filesystem::exists(folder.File("1.nps")));

  // A block shorter than half a second gives no sample.
  view.m_nBlockStart = 0;
  view.m_nBlockEnd = 9000;
  ASSERT_TRUE(TakeNoisePrint(view, r));
  EXPECT_EQ(GetCurrentNoisePrint().m_raw.bHasSample, 0);
}

TEST(NoisePrintLibrary, FailedSaveKeepsTheOldLibraryAndSaysSo)
{
  CProgramFolder folder;
  GetCurrentNoisePrint() = NoisePrintOf(1);
  GetCurrentNoiseModels().m_bLoaded = 1;
  CRecorder r;
  CNoisePrintManager library(&r);
  library.Add("Kept");
  ASSERT_TRUE(library.Save());
  const std::vector<BYTE> before = FileBytes(folder.File("orvawin.npl"));
  library.Add("Lost");
  {
    CFileFaults full(CFileFaults::FullDisk(folder.File("npl"), 0));  // the file beside cannot be written
    EXPECT_FALSE(library.Save());
  }
  EXPECT_EQ(r.errors, std::vector<UINT>{IDS_NOISEPRINT_WRITE_FAILED});
  EXPECT_EQ(FileBytes(folder.File("orvawin.npl")), before);
}

// A save writes a file of its own beside the library and renames it: a file that another running
// copy of the program keeps there is left alone, and nothing of the save stays behind.
TEST(NoisePrintLibrary, SaveTouchesNoOtherFileBesideTheLibrary)
{
  CProgramFolder folder;
  GetCurrentNoisePrint() = NoisePrintOf(1);
  GetCurrentNoiseModels().m_bLoaded = 1;
  const std::string other = "another copy's library";
  std::ofstream(folder.File("orvawin.npl.new"), std::ios::binary) << other;
  {
    CRecorder r;
    CNoisePrintManager library(&r);
    library.Add("Mine");
    ASSERT_TRUE(library.Save());
    EXPECT_TRUE(r.errors.empty());
  }
  std::ifstream in(folder.File("orvawin.npl.new"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), other);
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(folder.File("npl")).parent_path()))
    EXPECT_NE(entry.path().filename().string().rfind("npl", 0), 0u) << entry.path();
  CNoisePrintManager again;
  ASSERT_EQ(again.GetCount(), 1);
  EXPECT_EQ(again.GetNames()[0], CString("Mine"));
}
