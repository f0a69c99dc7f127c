// The notcher pages on their templates in a host window, as a user edits them: controls to
// record and back over the limits, invalid texts drawn red with the last valid value kept, and
// the change notice posted to the host.
#include "PageHost.h"

#include "processors/NotcherPages.h"
#include "processors/NotcherParams.h"

using namespace proc_test;

TEST_F(PageHostTest, CombFilterPageKeepsTheLastValidValueOverItsLimits)
{
  CCombFilterPage* pPage = MakePage<CCombFilterPage>(22050);
  CNotcherParams record;
  record.m_dFrequency = 50.0;
  record.m_dBandwidth = 10.0;
  record.m_nMultiplicity = 5;
  record.m_nHarmonicSet = 1;
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_EQ("50", Text(1356));
  EXPECT_EQ("10", Text(1361));
  EXPECT_EQ("5", Text(1363));
  EXPECT_EQ(BST_CHECKED, SendMessageA(Item(1365), BM_GETCHECK, 0, 0));
  CNotcherParams back;
  ASSERT_TRUE(pPage->GetParameters(back));
  EXPECT_TRUE(back.IsEqual(&record));

  // Each field over its limits at 22050 Hz: a valid text is taken, an invalid one turns red and
  // the record keeps the last valid value.
  struct Case {
    int nID;
    const char* text;
    bool bTaken;
    double dValue;
  } cases[] = {
    {1356, "9.9", false, 50.0},      {1356, "10", true, 10.0},      {1356, "11024.9", true, 11024.9},
    {1356, "11025", false, 11024.9}, {1356, "abc", false, 11024.9}, {1361, "0.5", false, 10.0},
    {1361, "1", true, 1.0},          {1361, "100", true, 100.0},    {1361, "100.5", false, 100.0},
    {1363, "0", false, 5.0},         {1363, "100", true, 100.0},    {1363, "101", false, 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nID) + " " + c.text);
    int nBefore = g_nChanges;
    Paste(c.nID, c.text);
    CNotcherParams now;
    ASSERT_TRUE(pPage->GetParameters(now)) << "the exchange never fails on these texts";
    double dValue = c.nID == 1356 ? now.m_dFrequency : c.nID == 1361 ? now.m_dBandwidth : now.m_nMultiplicity;
    EXPECT_NEAR(c.dValue, dValue, 0.01);
    EXPECT_EQ(!c.bTaken, ShowsRed(c.nID));
    EXPECT_GT(g_nChanges, nBefore) << "a change notice";
  }
  Type(1356, "60");
  EXPECT_FALSE(ShowsRed(1356));
}

TEST_F(PageHostTest, NotchPageConvertsBandAndSteps)
{
  CNotchPage* pPage = MakePage<CNotchPage>(22050);
  CNotcherParams record;
  record.m_dFrequency = 50.0;
  record.m_dBandwidth = 10.0;
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_EQ("50", Text(1356));
  EXPECT_EQ("5", Text(1031));

  Type(1356, "1000");
  Paste(1031, "10");
  CNotcherParams now;
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(1, now.m_nMultiplicity);
  EXPECT_DOUBLE_EQ(1000.0, now.m_dFrequency);
  EXPECT_DOUBLE_EQ(1.0, now.m_dBandwidth);
  EXPECT_EQ(0, now.m_nHarmonicSet);

  // A frequency above half the rate is refused; the previous one stays.
  Paste(1356, "11026");
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_DOUBLE_EQ(1000.0, now.m_dFrequency);
  EXPECT_TRUE(ShowsRed(1356));

  // The arrows: the upper one raises by 100, the lower one lowers (cut to hundreds, at least 20).
  RECT rc;
  GetWindowRect(Item(1360), &rc);
  POINT upper = {(rc.left + rc.right) / 2, rc.top + 2}, lower = {(rc.left + rc.right) / 2, rc.bottom - 3};
  Type(1356, "150");
  EXPECT_EQ("150", Text(1356));
  int nBefore = g_nChanges;
  OrvaClick(upper.x, upper.y);
  OrvaRunUntilIdle();
  EXPECT_EQ("200", Text(1356));
  EXPECT_GT(g_nChanges, nBefore);
  for (const char* expected : {"100", "20"}) {
    OrvaClick(lower.x, lower.y);
    OrvaRunUntilIdle();
    EXPECT_EQ(expected, Text(1356));
  }
}

TEST(ProcessPage, NoNoticeBeforeInitialisationAndOneEntryPerHighlight)
{
  CNotchPage page(nullptr);
  page.NotifyChanged();  // not created: nothing to post, nothing happens
  page.AddHighlight(1356);
  page.AddHighlight(1356);
  EXPECT_EQ(1u, page.m_highlighted.size());
  page.RemoveHighlight(1031);
  EXPECT_EQ(1u, page.m_highlighted.size());
  page.RemoveHighlight(1356);
  EXPECT_TRUE(page.m_highlighted.empty());
}

#include "processors/PageFrameLink.h"

namespace {

class CFakeFrameLink : public CPageFrameLink {
 public:
  CWnd* GetSourceWnd() override { return m_pSource; }
  CWnd* FindFirstWaveWnd() override { return m_pFirst; }
  CString GetNoisePrintName() override { return "Default"; }
  BOOL RunNoiseStudio(CWnd*, CWnd*) override { return FALSE; }
  CWnd* m_pSource = nullptr;
  CWnd* m_pFirst = nullptr;
};

}  // namespace

// The pages find their source window through the frame's link: the marked source, else the
// first wave window, else none (and none without a link).
TEST(ProcessPage, SourceWindowComesThroughTheFrameLink)
{
  SetPageFrameLink(nullptr);
  EXPECT_EQ(nullptr, GetPageSourceWindow());
  CFakeFrameLink link;
  CWnd first, source;
  SetPageFrameLink(&link);
  EXPECT_EQ(nullptr, GetPageSourceWindow());
  link.m_pFirst = &first;
  EXPECT_EQ(&first, GetPageSourceWindow());
  link.m_pSource = &source;
  EXPECT_EQ(&source, GetPageSourceWindow());
  SetPageFrameLink(nullptr);
}
