// The DeClick, DeHiss, DeNoise and equalizer pages on their templates in a host window, as a user
// edits them: records shown and read back over the rows' limits, the user's actions on checks,
// lists, bars and sliders, the framework's check of the alarm length, the noiseprint box, the
// presets file and the clip lamp.
#include "PageHost.h"

#include "platform/afx/File.h"
#include "platform/user/MessageBox.h"
#include "processors/DeClickPage.h"
#include "processors/DeClickProcessParams.h"
#include "processors/DeHissPages.h"
#include "processors/DeHissProcessParams.h"
#include "processors/EqualizerPage.h"
#include "processors/EqualizerParams.h"
#include "processors/EqualizerSoundProcessor.h"
#include "processors/PageFrameLink.h"
#include "processors/ProcessorKinds.h"
#include "restoration/NoisePrint.h"
#include "ui/SliderBar.h"

#include <cstring>
#include <fstream>

using namespace proc_test;

namespace {

enum {
  SMOOTH_CHECK = 1253,
  SMOOTH_LEVEL,
  SMOOTH_VALUE,
  SMOOTH_BAR,
  POST_CHECK = 1257,
  POST_LEVEL,
  POST_VALUE,
  POST_BAR,
  OUTLIER_CHECK = 1261,
  OUTLIER_LEVEL,
  OUTLIER_VALUE,
  OUTLIER_BAR,
  ALARM = 1308,
  ALARM_DEFAULT = 1310,
  MUSIC = 1265,
  SPEECH = 1266,
};

CDeClickProcessParams DeClickRecord(float fSmoothing, BOOL bSmoothingOff, float fPost, BOOL bPostOff,
                                    float fThreshold, BOOL bDetectionOff)
{
  CDeClickProcessParams record;
  record.m_params = CDeClickProcessParams::ProcessorDefaults();
  record.m_params.m_fSmoothing = fSmoothing;
  record.m_params.m_bSmoothingOff = SHORT(bSmoothingOff);
  record.m_params.m_fPostFilterThreshold = fPost;
  record.m_params.m_bPostFilterOff = SHORT(bPostOff);
  record.m_params.m_fThreshold = fThreshold;
  record.m_params.m_bDetectionOff = SHORT(bDetectionOff);
  return record;
}

class DeClickPageTest : public PageHostTest {
 protected:
  // What a row shows: check, level item, bar position (-1: hidden), value text.
  void ExpectRow(int nCheck, bool bChecked, int nLevel, int nBar, const char* value)
  {
    SCOPED_TRACE(nCheck);
    EXPECT_EQ(bChecked, Checked(nCheck));
    EXPECT_EQ(nLevel, ComboIndex(nCheck + 1));
    EXPECT_EQ(value, Text(nCheck + 2));
    EXPECT_EQ(nBar >= 0, Visible(nCheck + 3));
    if (nBar >= 0) {
      EXPECT_EQ(nBar, BarPos(nCheck + 3));
    }
  }
};

}  // namespace

// Records shown over the rows' points and limits: the bar snaps to the grid of positions, the
// level follows the position, switched-off rows and values below a row's first point show off;
// the record read back carries what is shown.
TEST_F(DeClickPageTest, RecordsAreShownOnTheRowsGridAndReadBack)
{
  CDeClickPage* pPage = MakePage<CDeClickPage>(44100);
  struct Case {
    CDeClickProcessParams record;
    int nRow;  // the row checked: 0 smoothing, 1 post-filtering, 2 outlier detection
    bool bOn;
    int nLevel, nBar;
    const char* value;
  } cases[] = {
    {DeClickRecord(0.05f, FALSE, 0.0f, TRUE, 3.5f, FALSE), 0, true, 3, 30, "0.05"},
    {DeClickRecord(0.05f, TRUE, 0.0f, TRUE, 3.5f, FALSE), 0, false, 0, -1, "0"},
    {DeClickRecord(0.0f, FALSE, 0.0f, TRUE, 3.5f, FALSE), 0, false, 0, -1, "0"},
    {DeClickRecord(0.5f, FALSE, 0.0f, TRUE, 3.5f, FALSE), 0, true, 5, 60, "0.4"},
    {DeClickRecord(0.0f, TRUE, 0.24f, FALSE, 3.5f, FALSE), 1, true, 3, 34, "0.24"},
    {DeClickRecord(0.0f, TRUE, 0.25f, FALSE, 3.5f, FALSE), 1, true, 4, 35, "0.25"},
    {DeClickRecord(0.0f, TRUE, 0.0001f, FALSE, 3.5f, FALSE), 1, true, 1, 0, "0"},
    {DeClickRecord(0.0f, TRUE, 0.0f, TRUE, 7.0f, FALSE), 2, true, 4, 52, "6.8"},
    {DeClickRecord(0.0f, TRUE, 0.0f, TRUE, 3.0f, FALSE), 2, true, 0, 0, "3"},
    {DeClickRecord(0.0f, TRUE, 0.0f, TRUE, 2.9f, FALSE), 2, false, 5, -1, "0"},
    {DeClickRecord(0.0f, TRUE, 0.0f, TRUE, 3.5f, TRUE), 2, false, 5, -1, "0"},
    {DeClickRecord(0.0f, TRUE, 0.0f, TRUE, 12.0f, FALSE), 2, true, 4, 60, "10"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.nRow << " value " << c.value);
    c.record.m_params.m_nMaxAlarmLength = 42;
    c.record.m_params.m_bSpeechMusic = 1;
    ASSERT_TRUE(pPage->SetParameters(c.record));
    OrvaRunUntilIdle();
    const int nCheck = SMOOTH_CHECK + 4 * c.nRow;
    ExpectRow(nCheck, c.bOn, c.nLevel, c.nBar, c.value);
    EXPECT_EQ("42", Text(ALARM));
    EXPECT_TRUE(Checked(SPEECH));

    CDeClickProcessParams back;  // all zero
    ASSERT_TRUE(pPage->GetParameters(back));
    const CDeClickParams& p = back.m_params;
    const float fShown = float(std::atof(c.value));
    const SHORT offSwitch[] = {p.m_bSmoothingOff, p.m_bPostFilterOff, p.m_bDetectionOff};
    const float fValue[] = {p.m_fSmoothing, p.m_fPostFilterThreshold, p.m_fThreshold};
    EXPECT_EQ(c.bOn ? 0 : 1, offSwitch[c.nRow]);
    EXPECT_FLOAT_EQ(fShown, fValue[c.nRow]);
    EXPECT_EQ(42, p.m_nMaxAlarmLength);
    EXPECT_EQ(1, p.m_bSpeechMusic);
    EXPECT_EQ(1, p.m_nInitialised);
    EXPECT_EQ(1, p.m_bDetectAnew);
    EXPECT_FLOAT_EQ(-0.005f, p.m_fPostFilterStepDown);
    EXPECT_FLOAT_EQ(0.0005f, p.m_fPostFilterStepUp);
  }
}

// The user's checks, lists and bars, each followed by a change notice.
TEST_F(DeClickPageTest, ChecksListsAndBarsMoveTheRows)
{
  CDeClickPage* pPage = MakePage<CDeClickPage>(44100);
  CDeClickProcessParams record;
  record.m_params = CDeClickProcessParams::ProcessorDefaults();
  pPage->SetParameters(record);
  TakeNotices();
  ExpectRow(SMOOTH_CHECK, false, 0, -1, "0");

  Click(SMOOTH_CHECK);
  ExpectRow(SMOOTH_CHECK, true, 3, 30, "0.05");
  EXPECT_GT(TakeNotices(), 0);
  Click(SMOOTH_CHECK);
  ExpectRow(SMOOTH_CHECK, false, 0, -1, "0");
  EXPECT_GT(TakeNotices(), 0);

  Click(POST_CHECK);
  ExpectRow(POST_CHECK, true, 3, 30, "0.2");
  ClickArrow(POST_BAR, true, 4);
  ExpectRow(POST_CHECK, true, 3, 34, "0.24");
  ClickArrow(POST_BAR, true);
  ExpectRow(POST_CHECK, true, 4, 35, "0.25");
  EXPECT_GT(TakeNotices(), 0);
  ClickArrow(POST_BAR, false, 40);
  ExpectRow(POST_CHECK, true, 1, 0, "0");

  Choose(POST_LEVEL, 5);
  ExpectRow(POST_CHECK, true, 5, 50, "0.4");
  Choose(OUTLIER_LEVEL, 5);
  ExpectRow(OUTLIER_CHECK, false, 5, -1, "0");
  EXPECT_GT(TakeNotices(), 0);
  Choose(OUTLIER_LEVEL, 0);
  ExpectRow(OUTLIER_CHECK, true, 0, 10, "3.1");

  Click(SPEECH);
  EXPECT_GT(TakeNotices(), 0);
  CDeClickProcessParams back;
  ASSERT_TRUE(pPage->GetParameters(back));
  EXPECT_EQ(1, back.m_params.m_bSpeechMusic);
  EXPECT_EQ(0, back.m_params.m_bDetectionOff);
  EXPECT_FLOAT_EQ(3.1f, back.m_params.m_fThreshold);
  EXPECT_EQ(0, back.m_params.m_bPostFilterOff);
  EXPECT_FLOAT_EQ(0.4f, back.m_params.m_fPostFilterThreshold);
  EXPECT_EQ(1, back.m_params.m_bSmoothingOff);
  SaveScreen("pagesa-declick.png");
}

// The alarm length: a length outside 1..100 is drawn red and sends no notice; the exchange then
// shows the framework's message and fails, leaving the record as it was. "Default" gives 60.
TEST_F(DeClickPageTest, AlarmLengthOutsideItsRangeIsRedAndFailsTheExchange)
{
  CDeClickPage* pPage = MakePage<CDeClickPage>(44100);
  CDeClickProcessParams record;
  record.m_params = CDeClickProcessParams::ProcessorDefaults();
  pPage->SetParameters(record);
  TakeNotices();

  struct Case {
    const char* text;
    bool bValid;
    const char* message;  // part of the framework's message
  } cases[] = {
    {"1", true, ""},           {"100", true, ""}, {"0", false, "1 and 100"}, {"101", false, "1 and 100"},
    {"", false, "an integer"}, {"25", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Type(ALARM, c.text);
    // An empty edit has no text to draw.
    if (*c.text) {
      EXPECT_EQ(!c.bValid, ShowsRed(ALARM));
    }
    SendMessageA(Item(ALARM), WM_SETTEXT, 0, LPARAM("50"));
    TakeNotices();
    SendMessageA(Item(ALARM), WM_SETTEXT, 0, LPARAM(c.text));
    EXPECT_EQ(c.bValid, TakeNotices() > 0) << "a notice for a valid length only";
    COrvaMessageBoxScript boxes;
    CDeClickProcessParams back;
    back.m_params.m_nMaxAlarmLength = 7;
    EXPECT_EQ(c.bValid, pPage->GetParameters(back) != FALSE);
    if (c.bValid) {
      EXPECT_EQ(std::atoi(c.text), back.m_params.m_nMaxAlarmLength);
      EXPECT_TRUE(boxes.Boxes().empty());
    } else {
      EXPECT_EQ(7, back.m_params.m_nMaxAlarmLength) << "the record is left as it was";
      ASSERT_EQ(1u, boxes.Boxes().size());
      EXPECT_NE(std::string::npos, boxes.LastText().find(c.message)) << boxes.LastText();
    }
  }
  Click(SPEECH);
  Click(ALARM_DEFAULT);
  EXPECT_EQ("60", Text(ALARM));
  EXPECT_TRUE(Checked(SPEECH)) << "Default keeps the other controls";
  EXPECT_FALSE(ShowsRed(ALARM));
  EXPECT_GT(TakeNotices(), 0);
}

namespace {

enum {
  GAIN_LEVEL = 1267,
  GAIN_VALUE = 1268,
  GAIN_BAR = 1269,
  SMOOTHING = 1270,
  FRAME_SIZE = 1271,
  CARVING = 1272,
  OVERLAY = 1273,
  SELECT = 1073,
  PICTURE = 1108,
  NP_NAME = 1105,
  NP_RATE = 1113,
  NP_NONE = 1110
};

class CSourceLink : public CPageFrameLink {
 public:
  CWnd* GetSourceWnd() override { return m_pSource; }
  CWnd* FindFirstWaveWnd() override { return nullptr; }
  CString GetNoisePrintName() override { return "Default"; }
  BOOL CanRunNoiseStudio() override { return m_bStudio; }
  BOOL RunNoiseStudio(CWnd* pWaveWnd, CWnd* pParent) override
  {
    m_pStudioWindow = pWaveWnd;
    m_pStudioParent = pParent;
    GetCurrentNoisePrint().SetName("Chosen");
    return TRUE;
  }
  BOOL GetWindowFormat(CWnd*, WAVEFORMATEX& format) override
  {
    format = PcmFormat(2, 22050);
    return TRUE;
  }
  CWnd* m_pSource = nullptr;
  BOOL m_bStudio = FALSE;
  CWnd* m_pStudioWindow = nullptr;
  CWnd* m_pStudioParent = nullptr;
};

void ForgetNoisePrint()
{
  GetCurrentNoiseModels().m_bLoaded = 0;
  GetCurrentNoisePrint() = CNoisePrint();
}

}  // namespace

// Both pages, the gain table by its positions and levels: the bar, the level and the value shown,
// and the record read back. A value between entries keeps its value and places the bar at the
// first entry not below it.
TEST_F(PageHostTest, DeHissAndDeNoisePagesPlaceTheGainOnTheirTables)
{
  ForgetNoisePrint();
  struct Case {
    bool bDeNoise;
    float fStrength;
    int nBar, nLevel;
    const char* value;
  } cases[] = {
    {false, 4.05f, 15, 1, "4.05"}, {false, 0.0f, 0, 0, "0"},     {false, 10.0f, 49, 4, "10"},
    {false, 11.0f, 49, 4, "11"},   {true, 1.0f, 24, 2, "1"},     {true, 0.005f, 0, 0, "0.005"},
    {true, 20.0f, 49, 4, "20"},    {true, 0.12f, 10, 1, "0.12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bDeNoise ? "DeNoise " : "DeHiss ") << c.fStrength);
    CDeHissPage* pPage = c.bDeNoise ? MakePage<CDeNoisePage>(44100)
                                    : static_cast<CDeHissPage*>(MakePage<CDeHissPage>(44100, -1));
    CDeHissProcessParams record;
    record.m_params = CDeHissProcessParams::ProcessorDefaults();
    record.m_params.m_fStrength = c.fStrength;
    record.m_params.m_nFrameSize = 1;
    record.m_params.m_nCarving = 9;  // beyond the list: shown as its last item
    ASSERT_TRUE(pPage->SetParameters(record));
    OrvaRunUntilIdle();
    EXPECT_EQ(c.nBar, BarPos(GAIN_BAR));
    EXPECT_EQ(c.nLevel, ComboIndex(GAIN_LEVEL));
    EXPECT_EQ(c.value, Text(GAIN_VALUE));
    EXPECT_EQ(1, ComboIndex(FRAME_SIZE));
    EXPECT_EQ(5, ComboIndex(CARVING));

    CDeHissProcessParams back;
    ASSERT_TRUE(pPage->GetParameters(back));
    EXPECT_FLOAT_EQ(c.fStrength, back.m_params.m_fStrength);
    EXPECT_EQ(c.nLevel, back.m_params.m_nWeightChoice);
    EXPECT_EQ(2, back.m_params.m_nSmoothing);
    EXPECT_EQ(1, back.m_params.m_nFrameSize);
    EXPECT_EQ(4, back.m_params.m_nOverlay);
    EXPECT_EQ(5, back.m_params.m_nCarving);
    EXPECT_EQ(0, back.m_params.m_nHissColour);
    EXPECT_EQ(0, back.m_params.m_nStart);
    EXPECT_FALSE(back.m_params.m_bDeNoise) << "no noiseprint is loaded";
    ClosePage();
  }
}

// The user's level choices and bar moves set the value from the page's table; the other lists
// reach the record; every change sends a notice.
TEST_F(PageHostTest, DeHissLevelsAndBarSetTheGain)
{
  ForgetNoisePrint();
  for (bool bDeNoise : {false, true}) {
    SCOPED_TRACE(bDeNoise ? "DeNoise" : "DeHiss");
    CDeHissPage* pPage =
      bDeNoise ? MakePage<CDeNoisePage>(44100) : static_cast<CDeHissPage*>(MakePage<CDeHissPage>(44100, -1));
    CDeHissProcessParams record;
    record.m_params = CDeHissProcessParams::ProcessorDefaults();
    pPage->SetParameters(record);
    TakeNotices();
    Choose(GAIN_LEVEL, 3);  // "Large"
    EXPECT_EQ(34, BarPos(GAIN_BAR));
    EXPECT_EQ(bDeNoise ? "5" : "6", Text(GAIN_VALUE));
    EXPECT_GT(TakeNotices(), 0);
    Choose(OVERLAY, 1);
    ClickArrow(GAIN_BAR, true, 6);
    EXPECT_EQ(1, ComboIndex(OVERLAY)) << "the bar keeps the other choices";
    EXPECT_EQ(40, BarPos(GAIN_BAR));
    EXPECT_EQ(4, ComboIndex(GAIN_LEVEL));
    EXPECT_EQ(bDeNoise ? "11" : "6.6", Text(GAIN_VALUE));
    EXPECT_GT(TakeNotices(), 0);
    Choose(CARVING, 0);
    EXPECT_GT(TakeNotices(), 0);
    CDeHissProcessParams back;
    ASSERT_TRUE(pPage->GetParameters(back));
    EXPECT_FLOAT_EQ(bDeNoise ? 11.0f : 6.6f, back.m_params.m_fStrength);
    EXPECT_EQ(4, back.m_params.m_nWeightChoice);
    EXPECT_EQ(1, back.m_params.m_nOverlay);
    EXPECT_EQ(0, back.m_params.m_nCarving);
    if (!bDeNoise) SaveScreen("pagesa-dehiss.png");
    ClosePage();
  }
}

// Without a noiseprint the DeNoise page says "none", shows no picture and runs in DeHiss mode;
// with a source window it loads the built-in noiseprint for that window's format and shows it.
// Select stays disabled while the frame cannot run the noiseprint studio.
TEST_F(PageHostTest, DeNoisePageShowsTheCurrentNoisePrint)
{
  ForgetNoisePrint();
  SetPageFrameLink(nullptr);
  MakePage<CDeNoisePage>(44100);
  EXPECT_TRUE(Visible(NP_NONE));
  EXPECT_EQ(nullptr, HBITMAP(SendMessageA(Item(PICTURE), STM_GETIMAGE, IMAGE_BITMAP, 0)));
  EXPECT_FALSE(IsWindowEnabled(Item(SELECT)));
  CDeHissProcessParams back;
  ASSERT_TRUE(m_pPage->GetParameters(back));
  EXPECT_FALSE(back.m_params.m_bDeNoise);
  ClosePage();

  CSourceLink link;
  CWnd source;
  link.m_pSource = &source;
  SetPageFrameLink(&link);
  MakePage<CDeNoisePage>(44100);
  EXPECT_TRUE(GetCurrentNoiseModels().m_bLoaded);
  EXPECT_FALSE(Visible(NP_NONE));
  EXPECT_EQ("Default", Text(NP_NAME));
  EXPECT_NE(std::string::npos, Text(NP_RATE).find("44100")) << Text(NP_RATE);
  EXPECT_NE(nullptr, HBITMAP(SendMessageA(Item(PICTURE), STM_GETIMAGE, IMAGE_BITMAP, 0)));
  EXPECT_FALSE(IsWindowEnabled(Item(SELECT)));
  ASSERT_TRUE(m_pPage->GetParameters(back));
  EXPECT_TRUE(back.m_params.m_bDeNoise);

  // Once the frame can run the studio, Select runs it for the source window over the page and
  // shows the noiseprint chosen there.
  ClosePage();
  link.m_bStudio = TRUE;
  MakePage<CDeNoisePage>(44100);
  EXPECT_TRUE(IsWindowEnabled(Item(SELECT)));
  TakeNotices();
  Click(SELECT);
  EXPECT_EQ(&source, link.m_pStudioWindow);
  EXPECT_EQ(m_pPage.get(), link.m_pStudioParent);
  EXPECT_EQ("Chosen", Text(NP_NAME));
  EXPECT_GT(TakeNotices(), 0);
  back.m_params = CDeHissProcessParams::ProcessorDefaults();
  m_pPage->SetParameters(back);
  SaveScreen("pagesa-denoise.png");
  ClosePage();
  SetPageFrameLink(nullptr);
  ForgetNoisePrint();
}

namespace {

enum {
  BAND_SLIDER = 101,
  BAND_VALUE = 1001,
  BAND_LABEL = 2001,
  BAND_FRAME = 3001,
  GAIN_SLIDER = 211,
  EQ_GAIN_VALUE = 2011,
  CLIP_LAMP = 2373,
  PRESETS = 1107
};

// A presets file image: names, then per preset its row in each table, its flags and its gain.
std::string PresetsImage(int nCount, int nNames, const std::vector<WORD>& flags)
{
  std::string bytes;
  auto put = [&bytes](int v) {
    bytes += char(v & 0xFF);
    bytes += char((v >> 8) & 0xFF);
  };
  put(nCount);
  for (int i = 0; i < nNames; ++i) {
    std::string name = "Preset " + std::to_string(i + 1);
    name.resize(128, '\0');
    bytes += name;
  }
  for (int nBands : {10, 9, 8})
    for (int r = 0; r < 30; ++r)
      for (int b = 0; b < nBands; ++b) put(r < 2 ? (r + 1) * (b % 3 == 0 ? 2 : -1) : 0);
  for (int r = 0; r < 30; ++r) put(r < int(flags.size()) ? flags[r] : 0);
  for (int r = 0; r < 30; ++r) put(r < 2 ? -(r + 3) : 0);
  return bytes;
}

}  // namespace

// The band layout follows the input's rate: the count of bands shown, their labels, and the
// unused bands hidden with empty labels; the values are kept across a change of rate.
TEST_F(PageHostTest, EqualizerBandsFollowTheRate)
{
  RegisterSliderBarClasses();
  CEqualizerPage* pPage = MakePage<CEqualizerPage>(44100);
  CEqualizerParams record;
  for (int i = 0; i < 10; ++i) record.m_nBand[i] = SHORT(i - 5);
  record.m_nGain = -4;
  pPage->SetParameters(record);
  struct Case {
    DWORD nRate;
    int nBands;
    const char* first;
    const char* last;
  } cases[] = {
    {44100, 10, "31.5", "16000"}, {48000, 10, "31.5", "16000"}, {22050, 9, "31.5", "8000"},
    {16000, 9, "22.9", "5805"},   {11025, 8, "31.5", "4000"},   {8000, 8, "22.9", "2902"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nRate);
    pPage->SetFormatInfo(PcmFormat(2, int(c.nRate)));
    OrvaRunUntilIdle();
    EXPECT_EQ(c.first, Text(BAND_LABEL));
    EXPECT_EQ(c.last, Text(BAND_LABEL + c.nBands - 1));
    for (int i = 0; i < 10; ++i) {
      const bool bInUse = i < c.nBands;
      EXPECT_EQ(bInUse, Visible(BAND_SLIDER + i)) << i;
      EXPECT_EQ(bInUse, Visible(BAND_FRAME + i)) << i;
      if (!bInUse) {
        EXPECT_EQ("", Text(BAND_LABEL + i)) << i;
      }
    }
    CEqualizerParams back;
    ASSERT_TRUE(pPage->GetParameters(back));
    EXPECT_EQ(c.nBands, back.m_nBandCount);
    for (int i = 0; i < c.nBands; ++i) EXPECT_EQ(i - 5, back.m_nBand[i]) << i;
    EXPECT_EQ(-4, back.m_nGain);
    EXPECT_EQ("-4", Text(EQ_GAIN_VALUE));
  }
}

// Records over the sliders' range: the texts show minus the position, the record comes back
// (values beyond -15..15 at the ends), and a slider moved by the user changes its text and the
// record and sends a notice.
TEST_F(PageHostTest, EqualizerSlidersShowAndTakeTheRecord)
{
  RegisterSliderBarClasses();
  CEqualizerPage* pPage = MakePage<CEqualizerPage>(44100);
  CEqualizerParams record;
  const SHORT bands[10] = {-15, 15, 0, 3, -3, 20, -20, 1, -1, 7};
  std::copy(bands, bands + 10, record.m_nBand);
  record.m_nGain = 6;
  record.m_nLinearPhase = 1;
  pPage->SetParameters(record);
  OrvaRunUntilIdle();
  // Each thumb is drawn where its value puts it (black lower edge inside the thumb's window).
  auto thumbDrawn = [this](int nID) {
    RECT rc;
    GetWindowRect(GetWindow(Item(nID), GW_CHILD), &rc);
    int nBlack = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) nBlack += OrvaScreenPixel(x, y) == 0;
    return nBlack >= rc.right - rc.left - 2;
  };
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(thumbDrawn(BAND_SLIDER + i)) << i;
  const char* texts[10] = {"15", "-15", "0", "-3", "3", "-15", "15", "-1", "1", "-7"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(texts[i], Text(BAND_VALUE + i)) << i;
  EXPECT_EQ("6", Text(EQ_GAIN_VALUE));
  CEqualizerParams back;
  back.m_nLinearPhase = 0;
  ASSERT_TRUE(pPage->GetParameters(back));
  const SHORT expected[10] = {-15, 15, 0, 3, -3, 15, -15, 1, -1, 7};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(expected[i], back.m_nBand[i]) << i;
  EXPECT_EQ(6, back.m_nGain);
  EXPECT_EQ(0, back.m_nLinearPhase) << "the page leaves the flag alone";
  TakeNotices();

  // The user drags the third band's thumb to the position 3 (a cut of 3 dB).
  auto* pSlider = static_cast<CSliderBar*>(CWnd::FromHandlePermanent(Item(BAND_SLIDER + 2)));
  ASSERT_NE(nullptr, pSlider);
  RECT from = pSlider->GetThumbRect(), to = pSlider->GetThumbRect(3);
  POINT a = {(from.left + from.right) / 2, (from.top + from.bottom) / 2};
  POINT b = {(to.left + to.right) / 2, (to.top + to.bottom) / 2};
  ClientToScreen(Item(BAND_SLIDER + 2), &a);
  ClientToScreen(Item(BAND_SLIDER + 2), &b);
  OrvaDrag(a.x, a.y, b.x, b.y);
  OrvaRunUntilIdle();
  EXPECT_EQ("-3", Text(BAND_VALUE + 2));
  EXPECT_GT(TakeNotices(), 0);
  ASSERT_TRUE(pPage->GetParameters(back));
  EXPECT_EQ(3, back.m_nBand[2]);
  EXPECT_TRUE(thumbDrawn(BAND_SLIDER + 2));
  SaveScreen("pagesa-equalizer.png");
}

// Presets from the program folder: the list holds their names; choosing one sets the sliders from
// the row of the page's band count and its gain; a row made for another band count is applied
// after the message. Damaged files give no presets and a disabled list.
TEST_F(PageHostTest, EqualizerPresetsFromTheProgramFolder)
{
  RegisterSliderBarClasses();
  const char* tmp = std::getenv("TMPDIR");
  std::string home = std::string(tmp && *tmp ? tmp : "/tmp") + "/pagesa-home";
  std::string cmd = "mkdir -p " + home;
  ASSERT_EQ(0, std::system(cmd.c_str()));
  setenv("ORVA_HOME", home.c_str(), 1);
  auto writePresets = [&home](const std::string& bytes) {
    std::ofstream(home + "/orvawin.eql", std::ios::binary) << bytes;
  };

  writePresets(PresetsImage(2, 2, {1, 2}));
  MakePage<CEqualizerPage>(44100);
  EXPECT_TRUE(IsWindowEnabled(Item(PRESETS)));
  EXPECT_EQ(2, SendMessageA(Item(PRESETS), CB_GETCOUNT, 0, 0));
  {
    COrvaMessageBoxScript boxes;
    TakeNotices();
    Choose(PRESETS, 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ("-2", Text(BAND_VALUE));
    EXPECT_EQ("1", Text(BAND_VALUE + 1));
    EXPECT_EQ("-3", Text(EQ_GAIN_VALUE));
    EXPECT_GT(TakeNotices(), 0);
    Choose(PRESETS, 1);  // valid for 9 bands only
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ(0u,
              boxes.Boxes()[0].text.find("This preset has been defined for different sampling frequency"));
    EXPECT_EQ(UINT(MB_ICONHAND), boxes.Boxes()[0].type & MB_ICONMASK);
    EXPECT_EQ("-4", Text(BAND_VALUE)) << "applied all the same";
    EXPECT_EQ("-4", Text(EQ_GAIN_VALUE));
  }
  ClosePage();

  // A count above 30 keeps the first 30 presets; an empty file gives none; a file that ends after
  // its flags gives its presets; the damaged ones give none and say so once, naming the file and
  // the copy it is kept as.
  struct Damaged {
    const char* what;
    std::string bytes;
    int nCount;
    bool bTold;
  } damaged[] = {
    {"empty", "", 0, false},
    {"count above 30", PresetsImage(31, 31, {}), 30, false},
    {"ends after its flags", PresetsImage(2, 2, {1, 2}).substr(0, 2 + 2 * 128 + 1680), 2, false},
    {"negative count", PresetsImage(-1, 0, {}), 0, true},
    {"ends inside its names", PresetsImage(3, 2, {1, 1, 1}).substr(0, 2 + 200), 0, true},
  };
  for (const Damaged& d : damaged) {
    SCOPED_TRACE(d.what);
    writePresets(d.bytes);
    COrvaMessageBoxScript boxes;
    MakePage<CEqualizerPage>(44100);
    EXPECT_EQ(d.nCount > 0, IsWindowEnabled(Item(PRESETS)));
    EXPECT_EQ(d.nCount, SendMessageA(Item(PRESETS), CB_GETCOUNT, 0, 0));
    ASSERT_EQ(boxes.Boxes().size(), d.bTold ? 1u : 0u) << boxes.LastText();
    if (d.bTold)
      EXPECT_EQ(boxes.LastText(), "The equalizer presets file " + home +
                                    "/orvawin.eql is damaged: its presets are not used. It is kept as " +
                                    home + "/orvawin.eql.bak.");
    ClosePage();
  }
  unsetenv("ORVA_HOME");
}

// The clip lamp lights when the running equalizer clipped; the user puts it out, and the next
// look at the processor clears the engine's flag.
TEST_F(PageHostTest, EqualizerClipLampFollowsTheEngine)
{
  RegisterSliderBarClasses();
  CEqualizerPage* pPage = MakePage<CEqualizerPage>(44100);
  EXPECT_FALSE(IsWindowEnabled(Item(CLIP_LAMP)));
  RECT rc;
  GetWindowRect(Item(CLIP_LAMP), &rc);
  auto lampPixels = [&rc]() {
    OrvaRunUntilIdle();
    std::vector<DWORD> pixels;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) pixels.push_back(OrvaScreenPixel(x, y));
    return pixels;
  };
  const std::vector<DWORD> dark = lampPixels();

  auto* pProcessor = static_cast<CEqualizerSoundProcessor*>(StartEqualizerProcessor());
  CEqualizerParams record;
  record.m_nGain = 15;
  pProcessor->SetParameters(&record);
  std::vector<SHORT> loud(2 * 20000);
  for (size_t i = 0; i < loud.size(); ++i) loud[i] = SHORT((i / 2) % 50 < 25 ? 20000 : -20000);
  CScriptFeed feed(loud, 2, 44100);
  CCollectSink sink;
  ASSERT_TRUE(RunToEnd(pProcessor, &feed, &sink));
  ASSERT_TRUE(pProcessor->GetClipped());

  pPage->ShowProcessorState(pProcessor);
  EXPECT_TRUE(Checked(CLIP_LAMP));
  EXPECT_TRUE(IsWindowEnabled(Item(CLIP_LAMP)));
  EXPECT_NE(dark, lampPixels()) << "the lamp is lit";
  SaveScreen("pagesa-equalizer-clip.png");
  Click(CLIP_LAMP);
  EXPECT_FALSE(Checked(CLIP_LAMP));
  EXPECT_FALSE(IsWindowEnabled(Item(CLIP_LAMP)));
  EXPECT_TRUE(pProcessor->GetClipped()) << "cleared at the next look";
  pPage->ShowProcessorState(pProcessor);
  EXPECT_FALSE(pProcessor->GetClipped());
  EXPECT_FALSE(Checked(CLIP_LAMP));
  EXPECT_EQ(dark, lampPixels());
  pProcessor->Terminate();
}

// The presets reader at the limits of its count: 30 presets read whole (the last row of each
// table included); a count of 0 gives none; a file that ends inside its tables gives its presets.
TEST(EqualizerPresets, CountLimitsAndTables)
{
  struct Case {
    std::string bytes;
    BOOL bRead;
    int nCount;
  } cases[] = {
    {PresetsImage(30, 30, std::vector<WORD>(30, 7)), TRUE, 30},
    {PresetsImage(0, 0, {}), TRUE, 0},
    {PresetsImage(0, 0, {}).substr(0, 1000), TRUE, 0},
    {PresetsImage(30, 30, std::vector<WORD>(30, 7)).substr(0, 2 + 30 * 128 + 1739), TRUE, 30},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    CMemFile file(reinterpret_cast<BYTE*>(c.bytes.data()), UINT(c.bytes.size()));
    EQUALIZERPRESETS presets;
    presets.names.emplace_back("stale");
    EXPECT_EQ(c.bRead, ReadEqualizerPresets(file, presets));
    EXPECT_EQ(c.nCount, presets.GetCount());
    if (c.nCount != 30) continue;
    EXPECT_EQ("Preset 30", std::string(LPCSTR(presets.names[29])));
    EXPECT_EQ(2, presets.Row(0, 10)[0]);
    EXPECT_EQ(-2, presets.Row(1, 9)[1]);
    EXPECT_EQ(-1, presets.Row(0, 8)[7]);
    EXPECT_EQ(7, presets.flags[29]);
    EXPECT_EQ(-4, presets.gains[1]);
    EXPECT_EQ(nullptr, presets.Row(30, 10));
    EXPECT_EQ(nullptr, presets.Row(0, 7));
  }
}

// A damaged presets file is refused with the reason and the offset of the block that runs short; a
// file that ends inside its tables is not damaged.
TEST(EqualizerPresets, DamagedFilesGiveReasonAndOffset)
{
  using E = EqualizerPresetsError;
  struct Case {
    std::string bytes;
    E error;
    LONGLONG nOffset;
  } cases[] = {
    {"", E::noCount, 0},
    {std::string(1, '\x05'), E::noCount, 0},
    {PresetsImage(-1, 0, {}), E::negativeCount, 0},
    {PresetsImage(2, 2, {}).substr(0, 2 + 200), E::shortNames, 2},
    {PresetsImage(32, 32, {}).substr(0, 2 + 31 * 128 + 5), E::shortNames, 2 + 31 * 128},
    {PresetsImage(32, 32, {}).substr(0, 2 + 32 * 128 + 1739), E::none, 0},
    {PresetsImage(32, 32, {}), E::none, 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes");
    CMemFile file(reinterpret_cast<BYTE*>(c.bytes.data()), UINT(c.bytes.size()));
    EQUALIZERPRESETS presets;
    presets.names.emplace_back("stale");
    const EqualizerPresetsFault fault = ParseEqualizerPresets(file, presets);
    EXPECT_EQ(c.error, fault.error);
    EXPECT_EQ(c.nOffset, fault.nOffset);
    EXPECT_EQ(c.error == E::none ? 30 : 0, presets.GetCount());
  }
}

// The pages the processors give by variant, each on a template that exists.
TEST_F(PageHostTest, ProcessorsGiveTheirPagesByVariant)
{
  RegisterSliderBarClasses();
  struct Case {
    const char* kind;
    int nVariant;
    int nTemplate;  // 0: no page
  } cases[] = {
    {"declick", 0, 11109},    {"declick", 7, 11109},   {"dehiss", 0, 11110},
    {"dehiss", 1, 11112},     {"dehiss", 2, 0},        {"dehiss", -1, 0},
    {"autodehiss", 1, 11112}, {"equalizer", 0, 11118}, {"equalizer", 3, 11118},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.nVariant);
    CSoundProcessor* pProcessor = FindProcessorKind(c.kind)->pfnStart();
    std::unique_ptr<CWnd> pWnd(pProcessor->CreateParametersPage(CWnd::FromHandle(m_hHost), c.nVariant));
    pProcessor->Terminate();
    if (!c.nTemplate) {
      EXPECT_EQ(nullptr, pWnd);
      continue;
    }
    auto* pPage = dynamic_cast<CProcessPage*>(pWnd.get());
    ASSERT_NE(nullptr, pPage);
    EXPECT_EQ(MAKEINTRESOURCE(c.nTemplate), pPage->m_lpszTemplateName);
    pWnd.release();
    m_pPage.reset(pPage);
    EXPECT_TRUE(pPage->CreateModeless(CWnd::FromHandle(m_hHost)));
    ClosePage();
  }
}
