// Markers of the wave window: the numbered-marker list, drawing at the marker's column and the
// markers in the window-state record.
#include "WindowsTestSupport.h"

#include <cstring>

namespace {
const DWORD kGreen = 0x00FF00;  // numbered markers
const DWORD kRed = 0xFF0000;    // click markers

DWORD Pixel(CWnd* pWnd, int x, int y)
{
  POINT p{x, y};
  pWnd->ClientToScreen(&p);
  return OrvaScreenPixel(p.x, p.y);
}
}  // namespace

TEST_F(WindowsTest, NumberedMarkerListGrowsWithHolesAndDropsTrailingOnes)
{
  std::string path = Path("m.wav");
  WriteWav(path, 1, 16, 22050, 10000, [](int f, int) { return 0; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  using V = std::vector<int>;
  pWnd->SetMarker(700, 0, 4, FALSE);  // number 5 in an empty list
  EXPECT_EQ(pWnd->GetNumberedMarkers(), (V{-1, -1, -1, -1, 700}));
  EXPECT_EQ(pWnd->GetMarker(2, FALSE), -1);
  EXPECT_EQ(pWnd->GetMarker(9, FALSE), -1);
  pWnd->RemoveMarker(4, FALSE);
  EXPECT_TRUE(pWnd->GetNumberedMarkers().empty());
  for (int i = 0; i < 5; ++i) pWnd->SetMarker(100 * (i + 1), 0, i, FALSE);
  pWnd->RemoveMarker(2, FALSE);
  EXPECT_EQ(pWnd->GetNumberedMarkers(), (V{100, 200, -1, 400, 500}));
  pWnd->RemoveMarker(4, FALSE);
  EXPECT_EQ(pWnd->GetNumberedMarkers(), (V{100, 200, -1, 400}));
  pWnd->RemoveMarker(-1, FALSE);
  pWnd->SetMarker(5, 0, -3, FALSE);
  EXPECT_EQ(pWnd->GetNumberedMarkers().size(), 4u);
  // Click markers: the highest slot in use follows removals.
  pWnd->SetMarker(10, 500, 5, TRUE);
  pWnd->SetMarker(20, 500, 2, TRUE);
  EXPECT_EQ(pWnd->GetHighestClickMarker(), 5);
  pWnd->RemoveMarker(5, TRUE);
  EXPECT_EQ(pWnd->GetHighestClickMarker(), 2);
  pWnd->RemoveMarker(2, TRUE);
  EXPECT_EQ(pWnd->GetHighestClickMarker(), -1);
}

TEST_F(WindowsTest, MarkersAreDrawnAtTheirColumns)
{
  std::string path = Path("draw.wav");
  WriteWav(path, 1, 16, 22050, 20000, [](int f, int) { return 0; });
  CWaveWnd* pWnd = Open(path, 800, 400);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetResolution(10);
  pWnd->SetMarker(2000, 0, 0, FALSE);    // number 1
  pWnd->SetMarker(4005, 1000, 0, TRUE);  // A
  pWnd->SetMarker(6000, 1000, 9, TRUE);  // J: past the dialog's list, still drawn
  pWnd->SetMarker(900000, 0, 1, FALSE);  // number 2, past the view: not drawn
  pWnd->SetCursor(19000, CursorMove::redraw | CursorMove::snap);
  pWnd->UpdateWindow();
  OrvaRunUntilIdle();
  const int y = 200;
  struct {
    int nSample;
    DWORD colour;
  } cases[] = {{2000, kGreen}, {4005, kRed}, {6000, kRed}};
  for (auto& c : cases) {
    int x = pWnd->SampleToPixel(c.nSample);
    EXPECT_EQ(Pixel(pWnd, x, y), c.colour) << c.nSample;
    EXPECT_NE(Pixel(pWnd, x - 1, y), c.colour) << c.nSample;
    EXPECT_NE(Pixel(pWnd, x + 1, y), c.colour) << c.nSample;
  }
  // A removed marker goes from the screen.
  pWnd->RemoveMarker(0, FALSE);
  pWnd->UpdateWindow();
  OrvaRunUntilIdle();
  EXPECT_NE(Pixel(pWnd, pWnd->SampleToPixel(2000), y), kGreen);
}

TEST_F(WindowsTest, MarkersSurviveTheWindowStateRecord)
{
  std::string path = Path("state.wav");
  WriteWav(path, 1, 16, 22050, 20000, [](int f, int) { return 0; });
  CWaveWnd* pWnd = Open(path);
  ASSERT_NE(pWnd, nullptr);
  pWnd->SetMarker(300, 32768, 0, TRUE);  // the loudest click: 32768 in 16 bits
  pWnd->SetMarker(400, 1, 8, TRUE);      // I
  pWnd->SetMarker(0, 0, 2, FALSE);
  pWnd->SetMarker(1500, 0, 0, FALSE);
  std::vector<BYTE> record(CWaveWnd::WINDOWSTATE_SIZE, 0);
  ASSERT_TRUE(pWnd->SaveWaveState(record.data()));
  // Slot 20 of the second bank, kept for the record only.
  int slot20 = 12345;
  std::memcpy(&record[2556 + 4 * 20], &slot20, 4);
  short highestSecond = 20;
  std::memcpy(&record[2554], &highestSecond, 2);
  CMemFile extra;
  ASSERT_TRUE(pWnd->WriteExtraState(extra));

  CWaveWnd* pOther = Open(path);
  ASSERT_NE(pOther, nullptr);
  pOther->SetMarker(77, 5, 3, TRUE);  // loading replaces every marker
  pOther->LoadWaveState(record.data(), 28);
  extra.SeekToBegin();
  ASSERT_TRUE(pOther->ReadExtraState(record.data(), extra));
  EXPECT_EQ(pOther->GetMarker(0, TRUE), 300);
  EXPECT_EQ(pOther->GetMarkerValue(0, TRUE), 32768);
  EXPECT_EQ(pOther->GetMarker(8, TRUE), 400);
  EXPECT_EQ(pOther->GetMarkerValue(8, TRUE), 1);
  EXPECT_EQ(pOther->GetMarker(3, TRUE), -1);
  EXPECT_EQ(pOther->GetHighestClickMarker(), 8);
  EXPECT_EQ(pOther->GetHighestSecondBank(), 20);
  EXPECT_EQ(pOther->GetNumberedMarkers(), (std::vector<int>{1500, -1, 0}));
  std::vector<BYTE> again(CWaveWnd::WINDOWSTATE_SIZE, 0);
  ASSERT_TRUE(pOther->SaveWaveState(again.data()));
  EXPECT_TRUE(std::equal(record.begin() + 2552, record.begin() + 2764, again.begin() + 2552));

  // A stored second-bank index outside 16..31 means none.
  for (short bad : {short(5), short(32), short(-7)}) {
    std::memcpy(&record[2554], &bad, 2);
    pOther->LoadWaveState(record.data(), 28);
    EXPECT_EQ(pOther->GetHighestSecondBank(), -1) << bad;
  }
}
