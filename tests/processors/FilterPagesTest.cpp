// The filter pages on their templates in a host window, as a user edits them: controls to
// record and back, the limits at 22050 Hz with red texts and the last valid value kept, the
// arrows, the change notice, and the type page's framework check and kind switch.
#include "PageHost.h"

#include "platform/afxwin/DataExchange.h"
#include "platform/user/MessageBox.h"
#include "processors/FilterPages.h"
#include "processors/ProcessorKinds.h"
#include "processors/ProcessorPages.h"

#include <vector>

using namespace proc_test;

namespace {

struct CutoffCase {
  EProcessorPage kind;
  int nKind, nEdit, nSpin, nAttenuation;
  const char* png;
};

}  // namespace

TEST_F(PageHostTest, CutoffPagesTakeValidCutoffsAndStepByHundreds)
{
  const CutoffCase pages[] = {
    {PAGE_LOWPASS, 1, 1229, 1228, 1227, "page-lowpass.png"},
    {PAGE_HIGHPASS, 2, 1231, 1232, 1233, "page-highpass.png"},
  };
  for (const CutoffCase& p : pages) {
    SCOPED_TRACE(p.nKind);
    auto* pPage = static_cast<CProcessPage*>(CreateProcessorPage(p.kind, CWnd::FromHandle(m_hHost)));
    ASSERT_TRUE(ShowPage(pPage, PcmFormat(2, 22050)));
    CFilterParams record;
    record.m_nKind = 5;  // shown whatever the kind
    record.m_block.single.fCutoff = 2500.0f;
    record.m_block.single.nOption = 2;
    record.m_block.single.nLinearPhase = 1;
    pPage->SetParameters(record);
    OrvaRunUntilIdle();
    EXPECT_EQ("2500", Text(p.nEdit));
    EXPECT_EQ("80", Text(p.nAttenuation));

    struct {
      const char* text;
      bool bTaken;
      float fCutoff;
    } cases[] = {{"11025", true, 11025.0f}, {"11026", false, 11025.0f}, {"19", false, 11025.0f},
                 {"20", true, 20.0f},       {"abc", false, 20.0f},      {"440.5", true, 440.5f}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      int nBefore = g_nChanges;
      Paste(p.nEdit, c.text);
      CFilterParams now = record;
      ASSERT_TRUE(pPage->GetParameters(now));
      EXPECT_EQ(p.nKind, now.m_nKind);
      EXPECT_FLOAT_EQ(c.fCutoff, now.m_block.single.fCutoff);
      EXPECT_EQ(2, now.m_block.single.nOption);
      EXPECT_EQ(1, now.m_block.single.nLinearPhase) << "left as it was";
      EXPECT_EQ(!c.bTaken, ShowsRed(p.nEdit));
      EXPECT_GT(g_nChanges, nBefore);
    }
    Choose(p.nAttenuation, 0);
    CFilterParams now;
    ASSERT_TRUE(pPage->GetParameters(now));
    EXPECT_EQ(0, now.m_block.single.nOption);

    // Upper arrow +100, lower arrow -100, cut to hundreds, within 20 .. half the rate.
    struct {
      const char* start;
      bool bUpper;
      const char* result;
    } steps[] = {
      {"1234", true, "1300"}, {"1234", false, "1100"}, {"100", false, "20"}, {"11000", true, "11025"}};
    for (const auto& s : steps) {
      SCOPED_TRACE(s.start);
      Paste(p.nEdit, s.start);
      int nBefore = g_nChanges;
      Arrow(p.nSpin, s.bUpper);
      EXPECT_EQ(s.result, Text(p.nEdit));
      EXPECT_GT(g_nChanges, nBefore);
    }
    // A lower rate turns a cutoff above its half red.
    Paste(p.nEdit, "8000");
    pPage->SetFormatInfo(PcmFormat(2, 11025));
    EXPECT_TRUE(ShowsRed(p.nEdit));
    SaveScreen(p.png);
    pPage->DestroyWindow();
  }
}

TEST_F(PageHostTest, BandPagesKeepTheEdgesInOrder)
{
  const struct {
    EProcessorPage kind;
    int nKind, nLower, nLowerSpin, nUpper, nUpperSpin, nAttenuation;
    const char* png;
  } pages[] = {
    {PAGE_BANDPASS, 3, 1275, 1276, 1279, 1280, 1277, "page-bandpass.png"},
    {PAGE_BANDSTOP, 5, 1248, 1249, 1231, 1232, 1250, "page-bandstop.png"},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.nKind);
    auto* pPage = static_cast<CProcessPage*>(CreateProcessorPage(p.kind, CWnd::FromHandle(m_hHost)));
    ASSERT_TRUE(ShowPage(pPage, PcmFormat(2, 22050)));

    // A record of another kind shows 1000 .. 2000 Hz and the first attenuation.
    CFilterParams lowPass;
    pPage->SetParameters(lowPass);
    OrvaRunUntilIdle();
    EXPECT_EQ("1000", Text(p.nLower));
    EXPECT_EQ("2000", Text(p.nUpper));
    EXPECT_EQ("20", Text(p.nAttenuation));

    CFilterParams record;
    record.m_nKind = p.nKind;
    record.m_block.band = {300.0f, 3000.0f, 1, 0};
    pPage->SetParameters(record);
    OrvaRunUntilIdle();
    CFilterParams now;
    ASSERT_TRUE(pPage->GetParameters(now));
    EXPECT_TRUE(now.IsEqual(&record));

    struct {
      const char *lower, *upper;
      bool bLowerRed, bUpperRed;
      float fLower, fUpper;
    } cases[] = {
      {"500", "400", true, true, 300.0f, 3000.0f},        // crossed: neither taken
      {"500", "500", true, true, 300.0f, 3000.0f},        // equal: neither taken
      {"19", "4000", true, false, 300.0f, 4000.0f},       // each edge on its own
      {"20", "11025", false, false, 20.0f, 11025.0f},     // the limits
      {"1000", "11026", false, true, 1000.0f, 11025.0f},  // above half the rate
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.lower) + " " + c.upper);
      Paste(p.nLower, c.lower);
      Paste(p.nUpper, c.upper);
      ASSERT_TRUE(pPage->GetParameters(now));
      EXPECT_EQ(p.nKind, now.m_nKind);
      EXPECT_FLOAT_EQ(c.fLower, now.m_block.band.fLower);
      EXPECT_FLOAT_EQ(c.fUpper, now.m_block.band.fUpper);
      EXPECT_EQ(c.bLowerRed, ShowsRed(p.nLower));
      EXPECT_EQ(c.bUpperRed, ShowsRed(p.nUpper));
    }

    // The arrows never cross the edges.
    Paste(p.nLower, "1000");
    Paste(p.nUpper, "1050");
    int nBefore = g_nChanges;
    Arrow(p.nLowerSpin, true);
    EXPECT_EQ("1049", Text(p.nLower));
    EXPECT_GT(g_nChanges, nBefore);
    Arrow(p.nUpperSpin, false);
    EXPECT_EQ("1050", Text(p.nUpper));
    Choose(p.nAttenuation, 2);
    ASSERT_TRUE(pPage->GetParameters(now));
    EXPECT_FLOAT_EQ(1049.0f, now.m_block.band.fLower);
    EXPECT_FLOAT_EQ(1050.0f, now.m_block.band.fUpper);
    EXPECT_EQ(2, now.m_block.band.nOption);
    SaveScreen(p.png);
    pPage->DestroyWindow();
  }
}

TEST_F(PageHostTest, FilterTypePageSwitchesKindsAndChecksNumbers)
{
  CFilterTypePage* pPage = MakePage<CFilterTypePage>(22050);
  enum { TYPE = 1107, FIRST = 1426, SECOND = 1429, SECOND_LABEL = 1428, ATTENUATION = 1432 };
  CFilterParams record;
  record.m_nKind = 2;
  record.m_block.single = {500.0f, 1, 0};
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  EXPECT_EQ("High Pass", Text(TYPE));
  EXPECT_EQ("500", Text(FIRST));
  EXPECT_EQ("40", Text(ATTENUATION));
  EXPECT_FALSE(Enabled(SECOND));

  // "Band Stop": kind 5 with the second row enabled.
  int nBefore = g_nChanges;
  Choose(TYPE, 3);
  EXPECT_GT(g_nChanges, nBefore);
  EXPECT_TRUE(Enabled(SECOND));
  EXPECT_EQ("&Higher cutoff frequency [Hz]", Text(SECOND_LABEL));
  Paste(SECOND, "4000");
  CFilterParams now;
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(5, now.m_nKind);
  EXPECT_FLOAT_EQ(500.0f, now.m_block.band.fLower);
  EXPECT_FLOAT_EQ(4000.0f, now.m_block.band.fUpper);
  EXPECT_EQ(1, now.m_block.band.nOption);
  EXPECT_EQ(0, now.m_block.band.nLinearPhase);
  SaveScreen("page-filtertype.png");

  // A crossed band is refused on this page too.
  Paste(FIRST, "5000");
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_FLOAT_EQ(500.0f, now.m_block.band.fLower);
  EXPECT_TRUE(ShowsRed(FIRST));
  EXPECT_TRUE(ShowsRed(SECOND));
  Paste(FIRST, "500");

  // "Notch": kind 4, the width index stored as the int the engine reads.
  Choose(TYPE, 4);
  EXPECT_FALSE(Enabled(SECOND));
  Choose(ATTENUATION, 2);
  ASSERT_TRUE(pPage->GetParameters(now));
  EXPECT_EQ(4, now.m_nKind);
  EXPECT_FLOAT_EQ(500.0f, now.m_block.notch.fFrequency);
  EXPECT_EQ(2, now.m_block.notch.nWidth);

  // A text that is no number: the framework's box, and no record.
  COrvaMessageBoxScript boxes;
  Paste(FIRST, "12a");
  CFilterParams kept;
  EXPECT_FALSE(pPage->GetParameters(kept));
  CFilterParams fresh;
  EXPECT_TRUE(kept.IsEqual(&fresh)) << "the record unchanged";
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_EQ(std::string(AfxStandardPrompt(AFX_IDP_PARSE_REAL)), boxes.LastText());
  Paste(FIRST, "600");
  EXPECT_TRUE(pPage->GetParameters(kept));

  // Locked: the kind cannot change, the frequencies can.
  pPage->SetLocked(TRUE);
  EXPECT_FALSE(Enabled(TYPE));
  EXPECT_TRUE(Enabled(FIRST));
  pPage->SetLocked(FALSE);
  EXPECT_TRUE(Enabled(TYPE));
}

// Each processor gives the page of each of its variants (by template), and none for a variant
// it does not know.
TEST(ProcessorPages, EachProcessorGivesItsPagesByVariant)
{
  const struct {
    const char* key;
    std::vector<int> templates;  // by variant; 0: no page
  } kinds[] = {
    {"filter", {11108, 11114, 11115, 11117, 11108, 11116, 11108}},
    {"dehum", {377, 11113, 0}},
    {"resample", {11119, 0}},
    {"cdformat", {11122, 0}},
    {"trimlength", {11120, 11121, 0}},
    {"suppressvocal", {11123, 11123}},
  };
  for (const auto& k : kinds) {
    const PROCESSORKIND* pKind = FindProcessorKind(k.key);
    ASSERT_TRUE(pKind) << k.key;
    CSoundProcessor* pProcessor = pKind->pfnStart();
    for (size_t v = 0; v < k.templates.size(); ++v) {
      SCOPED_TRACE(std::string(k.key) + " " + std::to_string(v));
      std::unique_ptr<CWnd> pWnd(pProcessor->CreateParametersPage(nullptr, int(v)));
      auto* pPage = dynamic_cast<CProcessPage*>(pWnd.get());
      if (k.templates[v] == 0) {
        EXPECT_EQ(nullptr, pWnd.get());
      } else {
        ASSERT_TRUE(pPage);
        EXPECT_EQ(MAKEINTRESOURCEA(k.templates[v]), pPage->m_lpszTemplateName);
      }
    }
    pProcessor->Terminate();
  }
}
