/*
 * Builds one window holding the framework's controls, gives each some sample content, and saves
 * the screen as a picture for a person to look at. Window classes are registered first, then
 * children are created by class name or through their C++ objects, then messages are run so that
 * everything paints. The checks cover creation and saving; no pixel is compared.
 */
#include <cmath>
#include <vector>

#include "UiTestSupport.h"
#include "resources/resource.h"
#include "ui/BitmapBox.h"
#include "ui/CurveGraphWnd.h"
#include "ui/GraphCtrl.h"
#include "ui/ImageButton.h"
#include "ui/MyCheckBox.h"
#include "ui/OverViewLite.h"
#include "ui/SliderBar.h"
#include "ui/SpinControl.h"
#include "ui/SysColorBitmap.h"
#include "fileui/MiniWave.h"

namespace {

class ControlsPicture : public UiTest {};

// Every control of the framework in one window, saved as controls.png beside the test.
TEST_F(ControlsPicture, EveryControlInOneWindow)
{
  CRecordingParent parent;
  ASSERT_TRUE(parent.CreateAt(20, 20, 760, 540));
  HWND hp = parent.m_hWnd;
  // Registration must come before the CreateWindowExA calls below, which find these classes by
  // name.
  RegisterSliderBarClasses();
  COverViewLite::RegisterClass();
  CMiniWave::RegisterClass();
  CBitmapBox::RegisterClass();
  RegisterMicroScrollClass();
  // The numbers for a slider travel in its window text, and the HMENU argument of a child window
  // is its ID.
  HWND vSlider = CreateWindowExA(0, "SliderBarControl", "0,15,4", WS_CHILD | WS_VISIBLE, 10, 10, 20, 150, hp,
                                 (HMENU)1, nullptr, nullptr);
  HWND hSlider = CreateWindowExA(0, "SliderBarHControl", "0,100,70", WS_CHILD | WS_VISIBLE, 40, 10, 200, 20,
                                 hp, (HMENU)2, nullptr, nullptr);
  HWND tSlider = CreateWindowExA(0, "SliderBarHControl", "*5-10,10,5", WS_CHILD | WS_VISIBLE, 40, 40, 200, 30,
                                 hp, (HMENU)3, nullptr, nullptr);
  float ticks[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  // The count goes in wParam and the array's address in lParam; ticks stays in scope until the
  // picture is saved.
  SendMessageA(tSlider, WM_SLIDER_SETAUX, 5, (LPARAM)ticks);
  InvalidateRect(tSlider, nullptr, TRUE);
  HWND overview = CreateWindowExA(0, "OverViewLite", "", WS_CHILD | WS_VISIBLE, 40, 80, 200, 24, hp, (HMENU)4,
                                  nullptr, nullptr);
  // The window was made by class name, so its C++ object is looked up from the handle.
  // FromHandlePermanent finds only objects already attached to a window.
  COverViewLite* pOverview = static_cast<COverViewLite*>(CWnd::FromHandlePermanent(overview));
  pOverview->SetRange(0.2, 0.45);
  pOverview->SetPosition(0.6);
  HWND mini = CreateWindowExA(0, "MiniWave", "", WS_CHILD | WS_VISIBLE, 40, 112, 200, 60, hp, (HMENU)5,
                              nullptr, nullptr);
  std::vector<short> wave(180);
  for (size_t i = 0; i < wave.size(); i++)
    wave[i] = short(12000.0 * std::sin(double(i) / 9.0) * (1.0 - double(i) / 240.0));
  static_cast<CMiniWave*>(CWnd::FromHandlePermanent(mini))->SetEnvelope(wave.data(), int(wave.size()), 1);
  HWND box = CreateWindowExA(0, "BitmapBox", "", WS_CHILD | WS_VISIBLE, 260, 10, 60, 40, hp, (HMENU)6,
                             nullptr, nullptr);
  static_cast<CBitmapBox*>(CWnd::FromHandlePermanent(box))->SetBitmap(LoadProgramBitmap("BMP_INFO"));
  CreateWindowExA(0, "MicroScroll", nullptr, WS_CHILD | WS_VISIBLE, 330, 10, 16, 24, hp, (HMENU)7, nullptr,
                  nullptr);
  HWND lamp = CreateWindowExA(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 360, 10, 20, 20, hp,
                              (HMENU)8, nullptr, nullptr);
  // The lamp is a plain window that this local object takes over, so messages sent through it
  // reach CImageButton.
  CImageButton image;
  image.Attach(lamp);
  image.SendMessage(BM_SETCHECK, 1);
  RECT rcBox = {390, 14, 402, 26};
  CMyCheckBox check(&parent, &rcBox, RGB(255, 255, 255), RGB(255, 0, 0), 9, 1);
  check.ShowWindow(SW_SHOW);
  CGraphCtrl graph;
  ASSERT_TRUE(graph.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(260, 60, 660, 260),
                           &parent, UINT(-1)));
  int c = graph.AddCurve();
  std::vector<double> v(72);
  // The values run between 20 and 60, below the maximum of 100 set next.
  for (size_t i = 0; i < v.size(); i++) v[i] = 40.0 + 20.0 * std::cos(double(i) / 10.0);
  graph.GetCurve(c)->SetValues(v.data(), 72);
  graph.GetCurve(c)->m_dMax = 100.0;
  graph.GetCurve(c)->AddHandle(10);
  graph.GetCurve(c)->AddHandle(40);
  graph.SetCurrentCurve(c);
  CCurvePointF pts[5] = {{0.0f, 1.0f}, {0.25f, 0.6f}, {0.5f, 0.3f}, {0.75f, 0.1f}, {1.0f, 0.0f}};
  // One screen point for each of the five curve points; both arrays must match nFirstCount.
  POINT screen[5];
  // The graph window gets pointers to data and labels. They are declared before it, so they are
  // destroyed after it.
  CCurveGraphData data;
  data.nFirstCount = 5;
  data.pFirst = pts;
  data.pFirstScreen = screen;
  std::vector<CGraphLabel> labels(8);
  const char* texts[8] = {"dB", "0", "-6", "-12", "0", "1", "2 s", ""};
  for (int i = 0; i < 8; i++) {
    labels[size_t(i)].strText = texts[i];
    // Labels 1 to 3 are aligned by their right edge, the others by their left.
    labels[size_t(i)].wAlign = (i >= 1 && i <= 3) ? (TA_RIGHT | TA_TOP) : TA_LEFT | TA_TOP;
  }
  CCurveGraphWnd curve;
  curve.m_pData = &data;
  curve.m_pLabels = labels.data();
  curve.m_nLabelCount = 8;
  ASSERT_TRUE(curve.CreateGraph(&parent, RECT{10, 280, 310, 430}));
  // Painting waits in the message queue, so it has to run before the screen is saved.
  OrvaRunUntilIdle();
  EXPECT_TRUE(OrvaSaveScreen("controls.png"));
  // Lets go of the lamp window before the local object is destroyed; the window itself still
  // belongs to the parent.
  image.UnsubclassWindow();
  (void)vSlider;
  (void)hSlider;
}

}  // namespace
