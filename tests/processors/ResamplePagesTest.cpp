// The resampling and lead-vocal pages on their templates in a host window, as a user edits
// them: controls to record and back, the limits with red texts and the last valid value kept,
// what the input format enables, and the change notice.
#include "PageHost.h"

#include "processors/ResamplePages.h"
#include "processors/ResampleParams.h"
#include "processors/SuppressVocalPage.h"
#include "processors/SuppressVocalParams.h"

using namespace proc_test;

namespace {
enum { QUALITY = 1107, OTHER_RATE = 1176, RATE = 1182, HZ = 1183 };
}

// The steps build on each other: a refused text leaves the rate that an earlier step set, so the
// expected values depend on the order.
TEST_F(PageHostTest, ResamplePageTakesTableAndOtherRates)
{
  CResamplePage* pPage = MakePage<CResamplePage>(44100);
  CResampleParams record;
  record.m_nOutFreq = 22050;
  record.m_nFilterOrder = 4;
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_EQ("22050 Hz", Text(RATE));
  EXPECT_EQ("Good", Text(QUALITY));
  EXPECT_FALSE(Visible(OTHER_RATE));
  CResampleParams now;
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_TRUE(now.IsEqual(&record));

  // A rate outside the table shows Other with its edit.
  record.m_nOutFreq = 37800;
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_EQ("Other", Text(RATE));
  EXPECT_TRUE(Visible(OTHER_RATE));
  EXPECT_TRUE(Visible(HZ));
  EXPECT_EQ("37800", Text(OTHER_RATE));
  SaveScreen("page-resample.png");

  // Other at 44100 Hz: 2205 .. 100000.
  struct {
    // A refused text expects the rate of the last accepted one; the first row falls back on 37800
    // from the record. The lower limit is a twentieth of the input rate, 44100 / 20 = 2205, and
    // the upper one twenty times it, 882000, cut to 100000.
    const char* text;
    bool bTaken;
    int nRate;
  } cases[] = {{"50", false, 37800},     {"2205", true, 2205},      {"2204", false, 2205},
               {"100000", true, 100000}, {"900000", false, 100000}, {"x", false, 100000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int nBefore = g_nChanges;
    Paste(OTHER_RATE, c.text);
    ASSERT_TRUE(pPage->GetParameters(now));
    EXPECT_EQ(c.nRate, now.m_nOutFreq);
    EXPECT_EQ(!c.bTaken, ShowsRed(OTHER_RATE));
    // The notice comes for refused texts too, though the record's rate stays.
    EXPECT_GT(g_nChanges, nBefore);
  }
  // At 8000 Hz: 400 .. 160000 capped at 100000.
  pPage->SetFormatInfo(PcmFormat(2, 8000));
  Paste(OTHER_RATE, "90");
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(100000, now.m_nOutFreq);
  Paste(OTHER_RATE, "400");
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(400, now.m_nOutFreq);
  // No input rate: no Other rate is valid, nothing breaks.
  pPage->SetFormatInfo(PcmFormat(2, 0));
  Paste(OTHER_RATE, "4000");
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(400, now.m_nOutFreq);

  // Choosing a table rate hides the edit without a notice; the quality notifies.
  int nBefore = g_nChanges;
  Choose(RATE, 7);
  EXPECT_FALSE(Visible(OTHER_RATE));
  EXPECT_EQ(nBefore, g_nChanges);
  Choose(QUALITY, 0);
  EXPECT_GT(g_nChanges, nBefore);
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(48000, now.m_nOutFreq);
  EXPECT_EQ(8, now.m_nFilterOrder);

  // The lock covers the rate, not the quality.
  pPage->SetLocked(TRUE);
  EXPECT_FALSE(Enabled(RATE));
  EXPECT_FALSE(Enabled(OTHER_RATE));
  EXPECT_TRUE(Enabled(QUALITY));
}

// The four formats separate the two conditions: the phase choice needs a mono input, the quality a
// rate other than 44100 Hz. Stereo at 48000 Hz enables the quality alone, mono at 44100 Hz the
// phase alone.
TEST_F(PageHostTest, CDFormatPageEnablesByTheInput)
{
  enum { NONE = 1297, LEFT = 1298, RIGHT = 1299, CD_QUALITY = 1300 };
  const struct {
    int nChannels, nRate;
    bool bPhase, bQuality;
  } formats[] = {
    {2, 44100, false, false}, {1, 22050, true, true}, {1, 44100, true, false}, {2, 48000, false, true}};
  for (const auto& f : formats) {
    SCOPED_TRACE(std::to_string(f.nChannels) + " " + std::to_string(f.nRate));
    CCDFormatPage* pPage = MakePageFor<CCDFormatPage>(PcmFormat(f.nChannels, f.nRate));
    EXPECT_EQ(f.bPhase, Enabled(LEFT));
    EXPECT_EQ(f.bPhase, Enabled(RIGHT));
    EXPECT_EQ(f.bQuality, Enabled(CD_QUALITY));
    pPage->DestroyWindow();
  }
  CCDFormatPage* pPage = MakePageFor<CCDFormatPage>(PcmFormat(1, 22050));
  CCDFormatParams record;
  // 1 stands for the left channel and 2 for the right: LEFT shows checked here, and the click on
  // RIGHT below reads back as 2.
  record.m_nPhaseInversion = 1;
  record.m_nFilterOrder = 4;
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_EQ(BST_CHECKED, SendMessageA(Item(LEFT), BM_GETCHECK, 0, 0));
  EXPECT_EQ("Good", Text(CD_QUALITY));
  SaveScreen("page-cdformat.png");
  int nBefore = g_nChanges;
  POINT pt = OrvaClientCenter(Item(RIGHT));
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_GT(g_nChanges, nBefore);
  CCDFormatParams now;
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(2, now.m_nPhaseInversion);
  EXPECT_EQ(4, now.m_nFilterOrder);
}

// The converted rate is the input rate times the percentage, cut to a whole number: 30.5 % of
// 44100 is 13450.5 and gives 13450. The lamp is lit for lengths below 95 or above 105; both ends
// leave it dark. A refused text keeps the last rate and the lamp that goes with it.
TEST_F(PageHostTest, TrimLengthPageConvertsTheLengthAndLightsItsLamp)
{
  enum { LENGTH = 1059, SPIN = 1188, RESET = 1169, LAMP = 1404 };
  CTrimLengthPage* pPage = MakePage<CTrimLengthPage>(44100);
  CTrimLengthParams record;
  // 30000 Hz would be about 68 % of 44100, so a page that took its length from the record would
  // not show 100.
  record.m_nOutFreq = 30000;
  record.m_nFilterOrder = 4;
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_EQ("100", Text(LENGTH)) << "the length starts at 100 % whatever the record";
  EXPECT_EQ("Good", Text(QUALITY));

  struct {
    const char* text;
    bool bTaken;
    int nConverted;
    bool bLamp;
  } cases[] = {
    {"110", true, 48510, true},    {"30", false, 48510, true},    {"30.5", true, 13450, true},
    {"999.5", true, 440779, true}, {"1000", false, 440779, true}, {"94.99", true, 41890, true},
    {"95", true, 41895, false},    {"105", true, 46305, false},   {"105.01", true, 46309, true},
    {"abc", false, 46309, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int nBefore = g_nChanges;
    Paste(LENGTH, c.text);
    CTrimLengthParams now;
    ASSERT_TRUE(pPage->GetParameters(now));
    EXPECT_EQ(c.nConverted, now.m_nOutFreq);
    EXPECT_EQ(-1, now.m_nDeclaredFreq);
    EXPECT_EQ(4, now.m_nFilterOrder);
    EXPECT_EQ(!c.bTaken, ShowsRed(LENGTH));
    EXPECT_EQ(c.bLamp, ShowsRed(LAMP));
    EXPECT_GT(g_nChanges, nBefore);
  }

  // The arrows step to whole percents within 30 .. 300.
  struct {
    // An arrow goes to the next whole percent, not one percent on: 94.5 becomes 95 or 94. Typing
    // reaches further than the arrows, so 500 is taken and one step up brings it to 300.
    const char* start;
    bool bUpper;
    const char* result;
  } steps[] = {{"94.5", true, "95"}, {"94.5", false, "94"}, {"95", false, "94"}, {"30.5", false, "30"},
               {"30", false, "30"},  {"300", true, "300"},  {"500", true, "300"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.start);
    Paste(LENGTH, s.start);
    Arrow(SPIN, s.bUpper);
    EXPECT_EQ(s.result, Text(LENGTH));
  }
  SaveScreen("page-trimlength.png");

  int nBefore = g_nChanges;
  POINT pt = OrvaClientCenter(Item(RESET));
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_EQ("100", Text(LENGTH));
  EXPECT_FALSE(ShowsRed(LAMP));
  EXPECT_GT(g_nChanges, nBefore);

  // Without an input rate there is no converted rate.
  pPage->SetFormatInfo(PcmFormat(2, 0));
  // The call fails and leaves the record alone: 44100 is what a new one holds.
  CTrimLengthParams kept;
  EXPECT_FALSE(pPage->GetParameters(kept));
  EXPECT_EQ(44100, kept.m_nOutFreq);
}

TEST_F(PageHostTest, RpmPageConvertsBetweenSpeeds)
{
  enum { INPUT = 1414, OUTPUT = 1416, INPUT_EDIT = 1180, OUTPUT_EDIT = 1179 };
  // The last speeds are statics that outlive a page, so they are set here to keep other tests from
  // deciding what the page starts with.
  CRpmPage::s_dLastInputRpm = 33.33;
  CRpmPage::s_dLastOutputRpm = 78.26;
  CRpmPage* pPage = MakePage<CRpmPage>(22050);
  CTrimLengthParams record;  // nothing declared: the converted rate is shown
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_EQ("44100 Hz", Text(RATE));
  EXPECT_EQ("33.33", Text(INPUT));
  EXPECT_EQ("78.26", Text(OUTPUT));
  EXPECT_FALSE(Visible(INPUT_EDIT));

  int nBefore = g_nChanges;
  Choose(OUTPUT, 2);  // 45
  EXPECT_GT(g_nChanges, nBefore);
  CTrimLengthParams now;
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(44100, now.m_nDeclaredFreq);
  EXPECT_EQ(59540, now.m_nOutFreq);  // trunc(44100 x 45 / 33.33)

  // Other speeds in an edit: taken when 1 < rpm < 300.
  Choose(INPUT, 6);
  EXPECT_TRUE(Visible(INPUT_EDIT));
  struct {
    // The converted rate is the declared 44100 times 45 over the input speed: 1.5 gives 1323000,
    // 50 gives 39690. The refused 300 and 1 keep 33.33, the speed in force before Other was
    // chosen, and so 59540.
    const char* text;
    bool bTaken;
    int nConverted;
  } cases[] = {{"300", false, 59540}, {"1", false, 59540}, {"1.5", true, 1323000}, {"50", true, 39690}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    nBefore = g_nChanges;
    Paste(INPUT_EDIT, c.text);
    ASSERT_TRUE(pPage->GetParameters(now));
    EXPECT_EQ(c.nConverted, now.m_nOutFreq);
    EXPECT_EQ(!c.bTaken, ShowsRed(INPUT_EDIT));
    EXPECT_GT(g_nChanges, nBefore);
  }
  SaveScreen("page-rpm.png");
  pPage->DestroyWindow();

  // The last speeds are the program's: a new page starts with them, an Other one in its edit.
  CRpmPage* pNext = MakePage<CRpmPage>(22050);
  // A declared rate comes before m_nOutFreq, which is still 44100 in this record.
  record.m_nDeclaredFreq = 32000;
  pNext->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_EQ("32000 Hz", Text(RATE));
  EXPECT_EQ("Other", Text(INPUT));
  EXPECT_TRUE(Visible(INPUT_EDIT));
  EXPECT_EQ("50", Text(INPUT_EDIT));
  EXPECT_EQ("45", Text(OUTPUT));
  EXPECT_FALSE(Visible(OUTPUT_EDIT));
}

// The record holds counts of 1024ths of the sample rate, the bars hold frequencies. Showing a
// count picks an entry of the bar and reading back cuts to a whole count, so the value can move:
// 183 is about 7881 Hz, shows as 8 kHz and comes back as 185, while 4 is about 172 Hz, shows as
// 200 Hz and stays 4.
TEST_F(PageHostTest, SuppressVocalPageMapsBarsToCounts)
{
  enum {
    ATTENUATION = 1347,
    BASS_BAR = 1348,
    TREBLE_BAR = 1349,
    ATT_LABEL = 1435,
    BASS = 1436,
    BASS_LABEL = 1437,
    TREBLE = 1438,
    TREBLE_LABEL = 1439
  };
  CSuppressVocalPage* pPage = MakePage<CSuppressVocalPage>(44100);
  CSuppressVocalParams record;  // 1.0, 4, 183
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_EQ("1.00", Text(ATT_LABEL));
  EXPECT_EQ("200 Hz", Text(BASS_LABEL));
  EXPECT_EQ("8 kHz", Text(TREBLE_LABEL));
  CSuppressVocalParams now;
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_FLOAT_EQ(1.0f, now.m_fAttenuation);
  EXPECT_EQ(4, now.m_nBass);
  EXPECT_EQ(185, now.m_nTreble);  // 8000 x 1024 / 44100
  SaveScreen("page-suppressvocal.png");

  // The arrows of the bars: one entry a click.
  RECT rc;
  GetWindowRect(Item(ATTENUATION), &rc);
  int nBefore = g_nChanges;
  // Three pixels inside the left edge lies the bar's down arrow, and inside the right edge its up
  // arrow.
  OrvaClick(rc.left + 3, (rc.top + rc.bottom) / 2);
  OrvaRunUntilIdle();
  EXPECT_EQ("0.95", Text(ATT_LABEL));
  EXPECT_GT(g_nChanges, nBefore);
  GetWindowRect(Item(TREBLE_BAR), &rc);
  OrvaClick(rc.right - 3, (rc.top + rc.bottom) / 2);
  OrvaRunUntilIdle();
  EXPECT_EQ("9 kHz", Text(TREBLE_LABEL));
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_FLOAT_EQ(0.95f, now.m_fAttenuation);
  EXPECT_EQ(208, now.m_nTreble);  // 9000 x 1024 / 44100

  // Bass retrieval off: count 0 and its bar disabled.
  POINT pt = OrvaClientCenter(Item(BASS));
  nBefore = g_nChanges;
  OrvaClick(pt.x, pt.y);
  OrvaRunUntilIdle();
  EXPECT_GT(g_nChanges, nBefore);
  EXPECT_FALSE(Enabled(BASS_BAR));
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(0, now.m_nBass);

  // At 8000 Hz no treble entry lies below half the rate: the treble retrieval is off.
  pPage->SetFormatInfo(PcmFormat(2, 8000));
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_FALSE(Enabled(TREBLE));
  EXPECT_FALSE(Enabled(TREBLE_BAR));
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(0, now.m_nTreble);
  EXPECT_EQ(5, now.m_nBass);  // 40 x 1024 / 8000: the first entry at or above 4 x 8000 / 1024
}
