// Toolbox > Sample rate > Trim length: the three length fields follow each other, the spins step,
// the indicator lights beyond five percent, bad values are refused, and files without data too.
#include "PeripheryTestSupport.h"

#include "dialogs/conversions/TrimLengthDlg.h"
#include "platform/user/Automation.h"
#include "platform/user/CommCtrl.h"

#include <set>

namespace {

// Sends the notification an up-down control would send when clicked, without moving the control
// itself. The structure can live on the stack because SendMessage returns only after the dialog
// has handled it.
void Spin(HWND hDlg, int nID, int nDelta)
{
  NMUPDOWN notify = {};
  notify.hdr.hwndFrom = ::GetDlgItem(hDlg, nID);
  notify.hdr.idFrom = UINT_PTR(nID);
  notify.hdr.code = UDN_DELTAPOS;
  notify.iDelta = nDelta;
  ::SendMessageA(hDlg, WM_NOTIFY, WPARAM(nID), LPARAM(&notify));
}

// Joins the three fields and the lamp in one string, so a single comparison catches a field that
// failed to follow.
std::string Fields(HWND hDlg)
{
  return CDialogScript::GetText(hDlg, IDC_TRIM_BYTES) + " " + CDialogScript::GetText(hDlg, IDC_TRIM_PERCENT) +
         " " + CDialogScript::GetText(hDlg, IDC_TRIM_TIME) +
         (::SendDlgItemMessageA(hDlg, IDC_TRIM_LAMP, BM_GETCHECK, 0, 0) ? " lit" : "");
}

}  // namespace

TEST_F(PeripheryTest, TrimLengthFieldsFollowEachOtherAndRefuseBadValues)
{
  // 10 s of 16-bit stereo at 44100 Hz: 44 + 1764000 bytes.
  WriteWav(Path("ten.wav"), 2, 16, 44100, 441000, [](int f, int c) { return (f * 31 + c) & 0x7FFF; });
  StartHere();
  Mark(Path("ten.wav"));
  COrvaMessageBoxScript boxes;
  std::vector<std::string> seen;
  CDialogScript script;
  script.Then(IDD_TRIM_LENGTH, [&](HWND hDlg) {
    seen.push_back(Fields(hDlg) + " | " + CDialogScript::GetText(hDlg, IDC_TRIM_CURRENT));
    CDialogScript::SetText(hDlg, IDC_TRIM_PERCENT, "50");
    seen.push_back(Fields(hDlg));
    // A negative delta raises the value, a positive one lowers it.
    Spin(hDlg, IDC_TRIM_BYTES_SPIN, -1);
    seen.push_back(Fields(hDlg));
    Spin(hDlg, IDC_TRIM_BYTES_SPIN, 1);
    Spin(hDlg, IDC_TRIM_BYTES_SPIN, 1);
    seen.push_back(Fields(hDlg));
    // Typing the time first gives the spin a round start: 5000 ms goes to 5100, which is 51
    // percent, or 44 + 899640 bytes.
    CDialogScript::SetText(hDlg, IDC_TRIM_TIME, "5.000");
    Spin(hDlg, IDC_TRIM_TIME_SPIN, -1);
    seen.push_back(Fields(hDlg));
    CDialogScript::SetText(hDlg, IDC_TRIM_PERCENT, "104.99");
    seen.push_back(Fields(hDlg));
    CDialogScript::SetText(hDlg, IDC_TRIM_PERCENT, "105.01");
    seen.push_back(Fields(hDlg));
    // 25 lies below the minimum of 30. Reset works afterwards only because the refusal left the
    // dialog open.
    CDialogScript::SetText(hDlg, IDC_TRIM_PERCENT, "25");
    Click(hDlg, IDOK);  // refused: the dialog stays
    Click(hDlg, IDC_TRIM_RESET);
    seen.push_back(Fields(hDlg));
    Click(hDlg, IDCANCEL);
  });
  Command(40075);
  ASSERT_TRUE(script.Finished());
  // The typed field keeps its text, and the others are worked out from it. 104.99 percent of
  // 1764000 is 1852023.6, cut and added to 44 as 1852067 bytes. The time follows from those whole
  // bytes, 10498.99 ms cut to 10.498, not 10.499. Percents are rounded instead: 870000 bytes is
  // 49.317 percent, shown as 49.32.
  EXPECT_EQ(seen, (std::vector<std::string>{
                    "1764044 100 10.000 | 10.000 sec  (1764044 bytes)",
                    "882044 50 5.000 lit",
                    "890000 50.45 5.045 lit",
                    "870000 49.32 4.931 lit",
                    "899684 51.00 5.100 lit",
                    "1852067 104.99 10.498",
                    "1852420 105.01 10.500 lit",
                    "1764044 100 10.000",
                  }));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.LastText(), "Enter value in <30,1000> range.");
}

TEST_F(PeripheryTest, TrimLengthRefusesAFileWithoutData)
{
  // With zero frames the data size is zero and no ratio can be formed, so the command must stop
  // before its dialog opens; no script is queued to answer one.
  WriteWav(Path("empty.wav"), 2, 16, 44100, 0, [](int, int) { return 0; });
  StartHere();
  Mark(Path("empty.wav"));
  COrvaMessageBoxScript boxes;
  Command(40075);
  EXPECT_EQ(boxes.LastText(), "The file contains no samples.");
  EXPECT_EQ(OrvaFindDialog(IDD_TRIM_LENGTH), nullptr);
}
