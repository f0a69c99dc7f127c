// The strip that stands for the whole file in the processing dialogs: a click moves the source's
// cursor to the fraction clicked (the ends included) and the strip's line shows it.
#include "ProgramTestSupport.h"

#include "dialogs/filters/EqualizerDlg.h"
#include "ui/ProgramState.h"

using namespace program_test;

namespace {

class OverviewStripTest : public ProgramTest {};

// Toolbox > Equalize over SECOND.WAV with FIRST.WAV open: clicks at the strip's left end, middle and
// right end.
TEST_F(OverviewStripTest, ClickMovesTheSourcesCursorAndTheLine)
{
  StartEmpty();
  auto [pFirst, pSecond] = OpenTwo(2, 44100 * 4);
  ASSERT_TRUE(pFirst && pSecond);
  const std::vector<uint64_t> hashes = {HashOf(Path("FIRST.WAV")), HashOf(Path("SECOND.WAV"))};
  ClickCaption(pSecond);
  const int nLength = pSecond->GetLength();
  const int kStrip = 1112;
  struct Seen {
    double dFraction;
    int nCursor;
    int nLineX;
    DWORD dwLine;
  };
  std::vector<Seen> seen;
  CDialogScript script;
  script.Then(IDD_EQUALIZER_9, [&](HWND hDlg) {
    HWND hStrip = ::GetDlgItem(hDlg, kStrip);
    RECT rc;
    ::GetClientRect(hStrip, &rc);
    const int W = rc.right;
    for (int x : {0, W / 2, W - 1}) {
      POINT p{x, rc.bottom / 2};
      ::ClientToScreen(hStrip, &p);
      OrvaClick(p.x, p.y);
      Pump();
      const double f = std::clamp(double(x - 1) / (W - 2), 0.0, 1.0);
      // The line stands at the fraction clicked, inside the strip at either end.
      POINT line{std::min(int((W - 1) * f) + 1, W - 1), rc.bottom - 2};
      ::ClientToScreen(hStrip, &line);
      seen.push_back({f, pSecond->GetCursor(), line.x, OrvaScreenPixel(line.x, line.y)});
    }
    CDialogScript::Press(hDlg, IDCANCEL);
  });
  EXPECT_EQ(ChooseCommand(ID_TOOLBOX_EQUALIZE, FALSE, FALSE) & (MF_GRAYED | MF_DISABLED), 0);
  ASSERT_TRUE(script.Finished());
  ASSERT_EQ(seen.size(), 3u);
  const int nResolution = std::max(1, pSecond->GetResolution());
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.dFraction);
    const int nAim = std::min(int(nLength * s.dFraction), nLength - 1);
    EXPECT_LE(s.nCursor, nAim);
    EXPECT_GT(s.nCursor, nAim - nResolution);
    const COLORREF c = ChartColors[CHART_CURSOR];
    EXPECT_EQ(s.dwLine, DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c));
  }
  EXPECT_EQ(seen.front().nCursor, 0);
  EXPECT_EQ(seen.back().nCursor, nLength - 1);
  EXPECT_EQ(HashOf(Path("FIRST.WAV")), hashes[0]);
  EXPECT_EQ(HashOf(Path("SECOND.WAV")), hashes[1]);
}

}  // namespace
