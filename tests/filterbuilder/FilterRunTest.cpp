// Runs of a filter from file to file: steps composed, temporary files, failures and stops, the
// detection file carried along.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "../support/TestFolder.h"
#include "../support/WavFixture.h"
#include "core/DetFile.h"
#include "core/DiskFile.h"
#include "platform/afx/Archive.h"
#include "filterbuilder/FilterBuilderDoc.h"
#include "filterbuilder/FilterKinds.h"
#include "fileui/FileCopies.h"

// A step whose result the test sets; it writes a copy of its input unless it fails.
class CTestStep : public CFilterSingleIO {
  // Gives the class its runtime class, which InsertTool needs to take this step like a built-in
  // one.
  DECLARE_SERIAL(CTestStep)
 public:
  BOOL IsProcessor() const override { return TRUE; }
  CString GetName() const override { return "Test"; }
  int Process(CWaveFile* pInput, CWaveFile* pOutput, CFilterRunOwner*) override
  {
    // Counted before the result is looked at, so a failing call counts too.
    ++s_nCalls;
    // A set failure returns before anything is written to the output.
    if (s_nResult != 0) return s_nResult;
    return CopySampleRangeWave(*pInput, *pOutput, 0, pInput->GetLength(), 0, FALSE, 0, 100, nullptr);
  }
  // Both are static because the filter is given only the class and the tests never hold the step
  // object. They outlast a test, so SetUp resets them.
  static int s_nCalls;
  static int s_nResult;
};
IMPLEMENT_SERIAL(CTestStep, CFilterSingleIO, 1)
int CTestStep::s_nCalls = 0;
int CTestStep::s_nResult = 0;

namespace {

// Answers stop once the given step has started.
struct CStopAtStep : CFilterRunOwner {
  int nStopAt;
  int nShown = 0;
  explicit CStopAtStep(int n) : nStopAt(n) {}
  void ShowCurrentTool(CFilterItem*) override { ++nShown; }
  // Nonzero asks the run to stop. With nStopAt 3, progress calls during the first two steps get 0
  // and those of the third get 1.
  int OnProgress(double) override { return nShown >= nStopAt; }
};

class FilterRunTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    m_dir = MakeTestFolder("fbrun_");
    m_temp = m_dir / "temp";
    std::filesystem::create_directory(m_temp);
    m_strOldTemp = g_strTempFolder;
    // Points the program's temporary folder into the test's own one, so TempCount sees whatever a
    // run leaves behind.
    g_strTempFolder = m_temp.string().c_str();
    m_bOldShow = g_bShowFileErrors;
    // Several tests provoke failures on purpose, and these should not bring up file error
    // messages.
    g_bShowFileErrors = FALSE;
    m_doc.SelectFilter(m_doc.AddFilter("Run test"));
    CTestStep::s_nCalls = 0;
    CTestStep::s_nResult = 0;
  }
  // Also runs after a failed ASSERT in the test body, so the changed globals do not reach the next
  // test.
  void TearDown() override
  {
    g_strTempFolder = m_strOldTemp;
    g_bShowFileErrors = m_bOldShow;
    std::filesystem::remove_all(m_dir);
  }
  std::string Path(const char* name) const { return (m_dir / name).string(); }
  CFilter& Filter() { return *m_doc.GetFilter(); }
  // Appends a step before End; its index.
  int Append(const CRuntimeClass* pClass)
  {
    CFilter& f = Filter();
    // InsertTool places a step behind the given item. The item before the tail is therefore the
    // right place for appending, and it is looked up anew each time because every insertion
    // changes it.
    return f.InsertTool(f.GetPrev(f.m_nTail), pClass);
  }
  size_t TempCount() const
  {
    return size_t(
      std::distance(std::filesystem::directory_iterator(m_temp), std::filesystem::directory_iterator()));
  }
  // Files of the folder besides the temporary folder.
  std::set<std::string> Files() const
  {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(m_dir))
      if (e.is_regular_file()) names.insert(e.path().filename().string());
    return names;
  }
  void WriteSource(int nFrames = 30000)
  {
    // The sine plus at most 6 stays within 8006 in size, which leaves room for scaling up and
    // cannot overflow 16 bits.
    WriteWav(Path("src.wav"), 1, 16, 22050, nFrames,
             [](int f, int) { return int(8000 * std::sin(f * 0.01)) + (f % 7); });
  }
  std::filesystem::path m_dir, m_temp;
  CString m_strOldTemp;
  BOOL m_bOldShow = TRUE;
  CFilterBuilderDoc m_doc;
};

// Reads the data as 16-bit samples, so it suits only 16-bit files. An odd last byte would be
// dropped.
std::vector<int16_t> Samples(const std::string& path)
{
  std::vector<uint8_t> data = DataOf(path);
  std::vector<int16_t> s(data.size() / 2);
  std::memcpy(s.data(), data.data(), s.size() * 2);
  return s;
}

TEST_F(FilterRunTest, StepsComposeAndLeaveNoTemporaryFile)
{
  WriteSource();
  // The two reversals cancel out, so only the gain of the middle step should remain. If a step
  // were skipped or fed the wrong input, the samples would no longer match.
  Append(RUNTIME_CLASS(CFilterReverse));
  Append(RUNTIME_CLASS(CFilterMaximize));
  Append(RUNTIME_CLASS(CFilterReverse));
  ASSERT_EQ(0, Filter().Run(Path("src.wav").c_str(), Path("dst.wav").c_str(), nullptr));

  // Reversed twice and scaled to full scale by the peak.
  std::vector<int16_t> source = Samples(Path("src.wav")), result = Samples(Path("dst.wav"));
  ASSERT_EQ(source.size(), result.size());
  int nPeak = 0;
  for (int16_t v : source) nPeak = std::max(nPeak, std::abs(int(v)));
  // A peak of 8000, for example, gives a gain of about 4.1. The comparison allows a difference of
  // 1 for rounding and looks at every 997th sample, 31 of the 30000.
  const float fGain = float(32767.0 / nPeak);
  for (size_t i = 0; i < source.size(); i += 997) EXPECT_NEAR(source[i] * fGain, result[i], 1.0) << i;
  EXPECT_EQ(0u, TempCount());
  EXPECT_EQ((std::set<std::string>{"src.wav", "dst.wav"}), Files());
  // One entry for each step that ran.
  EXPECT_EQ(3u, Filter().m_processed.size());
}

TEST_F(FilterRunTest, AllStepsBypassedCopiesTheSource)
{
  WriteSource();
  // With its only step bypassed, the run has nothing to process but must still produce the
  // destination.
  Filter().GetItem(Append(RUNTIME_CLASS(CFilterReverse)))->m_bBypass = 1;
  ASSERT_EQ(0, Filter().Run(Path("src.wav").c_str(), Path("dst.wav").c_str(), nullptr));
  EXPECT_EQ(DataOf(Path("src.wav")), DataOf(Path("dst.wav")));
  EXPECT_TRUE(Filter().m_processed.empty());
  EXPECT_EQ(0u, TempCount());
}

TEST_F(FilterRunTest, FailureOrStopLeavesTheDestinationAndNoTemporaryFile)
{
  WriteSource();
  WriteWav(Path("dst.wav"), 1, 16, 22050, 100, [](int f, int) { return f; });
  // The whole file is kept, header included, so even a rewritten header would be noticed.
  const std::vector<uint8_t> before = ReadBytes(Path("dst.wav"));
  Append(RUNTIME_CLASS(CFilterReverse));
  // The failing step stands in the middle: a reversal has already produced output that must be
  // cleaned up, and another step is still to come.
  Append(RUNTIME_CLASS(CTestStep));
  Append(RUNTIME_CLASS(CFilterReverse));

  CTestStep::s_nResult = 1;
  // Run passes on the step's own result, and the single call shows that the step is not tried
  // again.
  EXPECT_EQ(1, Filter().Run(Path("src.wav").c_str(), Path("dst.wav").c_str(), nullptr));
  EXPECT_EQ(1, CTestStep::s_nCalls);
  EXPECT_EQ(before, ReadBytes(Path("dst.wav")));
  EXPECT_EQ(0u, TempCount());
  EXPECT_EQ((std::set<std::string>{"src.wav", "dst.wav"}), Files());
  EXPECT_TRUE(Filter().m_processed.empty()) << "nothing to register";

  // Break while the third step runs.
  CTestStep::s_nResult = 0;
  // The test step succeeds now, so the stop comes in the last reversal. As the old destination
  // must survive even then, the last step may not write straight over it.
  CStopAtStep owner(3);
  EXPECT_NE(0, Filter().Run(Path("src.wav").c_str(), Path("dst.wav").c_str(), &owner));
  EXPECT_EQ(before, ReadBytes(Path("dst.wav")));
  EXPECT_EQ(0u, TempCount());
  EXPECT_EQ((std::set<std::string>{"src.wav", "dst.wav"}), Files());
}

TEST_F(FilterRunTest, SourceIsOnlyRead)
{
  WriteSource();
  const std::vector<uint8_t> before = ReadBytes(Path("src.wav"));
  // With read permission only, opening the source for writing would fail, so a successful run
  // shows that it is opened for reading.
  std::filesystem::permissions(Path("src.wav"), std::filesystem::perms::owner_read);
  Append(RUNTIME_CLASS(CFilterReverse));
  EXPECT_EQ(0, Filter().Run(Path("src.wav").c_str(), Path("dst.wav").c_str(), nullptr));
  EXPECT_EQ(before, ReadBytes(Path("src.wav")));
  // A missing source stops the run before the destination is touched, and is not created.
  WriteWav(Path("dst.wav"), 1, 16, 22050, 10, [](int f, int) { return f; });
  const std::vector<uint8_t> dest = ReadBytes(Path("dst.wav"));
  EXPECT_NE(0, Filter().Run(Path("missing.wav").c_str(), Path("dst.wav").c_str(), nullptr));
  EXPECT_FALSE(std::filesystem::exists(Path("missing.wav")));
  EXPECT_EQ(dest, ReadBytes(Path("dst.wav")));
}

// Detection flags of a file.
std::vector<uint8_t> Flags(const std::string& path)
{
  CDetFile file;
  // A file that cannot be opened gives an empty list, the same as an empty file. Where the
  // difference matters, the test checks for existence itself.
  if (!file.Open(path.c_str(), DISKFILE_MODE_READ)) return {};
  // A negative length would turn into a huge size_t, so it is raised to 0 first.
  std::vector<uint8_t> flags(size_t(std::max(0, file.GetLength())));
  file.Read(flags.data(), int(flags.size()));
  return flags;
}

TEST_F(FilterRunTest, DetectionFileIsCarriedMergedConvertedOrDropped)
{
  // Sine with clicks at known frames.
  WriteWav(Path("src.wav"), 1, 16, 22050, 22050, [](int f, int) {
    const int v = int(3000 * std::sin(f * 0.05));
    // The clicks fall on frames 1000, 5000 and so on up to 21000. The highest value is about
    // 23000, still within 16 bits.
    return f % 4000 == 1000 ? v + 20000 : v;
  });
  const std::string det = Path("dst.det");
  Append(RUNTIME_CLASS(CFilterDeClick));
  ASSERT_EQ(0, Filter().Run(Path("src.wav").c_str(), Path("dst.wav").c_str(), nullptr));
  const std::vector<uint8_t> marks = Flags(det);
  // The detection file holds one flag byte per frame, so its length equals the 22050 frames of the
  // source.
  ASSERT_EQ(22050u, marks.size());
  EXPECT_TRUE(std::any_of(marks.begin() + 1000, marks.begin() + 1100, [](uint8_t m) { return (m & 2) != 0; }))
    << "the click is marked";
  EXPECT_EQ(1, Filter().m_bDetectionPresent);

  struct Case {
    const char* name;
    std::vector<const CRuntimeClass*> after;
  } cases[] = {
    {"reverse", {RUNTIME_CLASS(CFilterReverse)}},
    {"second declick", {RUNTIME_CLASS(CFilterDeClick)}},
    {"resample", {RUNTIME_CLASS(CFilterResample)}},
    {"stereo", {RUNTIME_CLASS(CFilterStereo)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh filter, with the same declick first and one further step that has to
    // deal with its marks.
    CFilterBuilderDoc doc;
    doc.SelectFilter(doc.AddFilter("x"));
    CFilter& f = *doc.GetFilter();
    f.InsertTool(f.GetPrev(f.m_nTail), RUNTIME_CLASS(CFilterDeClick));
    for (const CRuntimeClass* pClass : c.after) {
      const int n = f.InsertTool(f.GetPrev(f.m_nTail), pClass);
      // Half the source rate, so the frames no longer correspond one to one to the flags; the file
      // is expected to be dropped.
      if (pClass == RUNTIME_CLASS(CFilterResample)) f.GetItem(n)->SetInt(4, 11025);
    }
    // Removes the file of the previous run, so that any flags found afterwards come from this one.
    std::filesystem::remove(det);
    ASSERT_EQ(0, f.Run(Path("src.wav").c_str(), Path("dst.wav").c_str(), nullptr));
    const std::vector<uint8_t> result = Flags(det);
    if (c.after[0] == RUNTIME_CLASS(CFilterResample)) {
      EXPECT_FALSE(std::filesystem::exists(det));
      EXPECT_EQ(0, f.m_bDetectionPresent);
    } else if (c.after[0] == RUNTIME_CLASS(CFilterReverse)) {
      // Flags must turn round with the samples: the mark of the first frame ends up at the last.
      EXPECT_EQ(std::vector<uint8_t>(marks.rbegin(), marks.rend()), result);
    } else if (c.after[0] == RUNTIME_CLASS(CFilterDeClick)) {
      ASSERT_EQ(marks.size(), result.size());
      // The second pass may add bits but not clear any, so only the bits of the first pass are
      // compared.
      for (size_t i = 0; i < marks.size(); ++i)
        ASSERT_EQ(marks[i], result[i] & marks[i]) << "the first run's marks stay, at " << i;
    } else {
      ASSERT_EQ(marks.size(), result.size());
      // There is still one byte per frame after the conversion to stereo. A byte with bit 2 set
      // also gains bit 8, so 0x02 becomes 0x0A; bytes without bit 2 stay as they are.
      for (size_t i = 0; i < marks.size(); ++i)
        ASSERT_EQ((marks[i] & 2) ? (marks[i] | 0x0A) : marks[i], result[i]) << i;
      CWaveHeader header;
      ASSERT_TRUE(ReadWaveFileHeader(Path("dst.wav").c_str(), header));
      EXPECT_EQ(2, header.m_nChannels);
    }
    EXPECT_EQ(0u, TempCount());
  }
}

TEST_F(FilterRunTest, EmptyFilterTouchesNothing)
{
  // Built directly and not through the document, so it has no items at all. No source was written
  // either: the empty folder afterwards shows that Run created no destination.
  CFilter empty;
  EXPECT_EQ(-1, empty.Run(Path("src.wav").c_str(), Path("dst.wav").c_str(), nullptr));
  EXPECT_TRUE(Files().empty());
}

TEST_F(FilterRunTest, RunRecordCutsTheNameAndKeepsTheRatio)
{
  CFilter& f = Filter();
  // Longer than the name field: of the 70 characters 63 remain, followed by the terminating zero
  // at byte 63.
  f.m_strName = CString(std::string(70, 'n').c_str());
  f.m_dTimeRatio = 0.25;
  // 64 bytes of name plus an 8-byte double make 72, the size the caller has to provide.
  BYTE record[72];
  f.MakeRunRecord(record);
  EXPECT_EQ(std::string(63, 'n'), std::string(reinterpret_cast<char*>(record)));
  double d;
  // Copied out byte by byte because a BYTE array need not be aligned for a double. 0.25 is exact
  // in binary, so the comparison needs no tolerance.
  std::memcpy(&d, record + 64, 8);
  EXPECT_EQ(0.25, d);
}

}  // namespace
