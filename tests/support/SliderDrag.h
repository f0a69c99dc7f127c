// A user's drag of a "SliderBarControl" thumb, for tests of the dialogs that hold sliders.
#pragma once

#include "platform/user/Automation.h"
#include "ui/SliderBar.h"

#include <gtest/gtest.h>

// Drags the thumb of slider nID of the dialog from where it is to the position nPos.
inline void DragSlider(HWND hDlg, int nID, int nPos)
{
  HWND hSlider = ::GetDlgItem(hDlg, nID);
  auto* pSlider = static_cast<CSliderBar*>(CWnd::FromHandlePermanent(hSlider));
  ASSERT_NE(pSlider, nullptr);
  RECT from = pSlider->GetThumbRect(), to = pSlider->GetThumbRect(nPos);
  POINT a = {(from.left + from.right) / 2, (from.top + from.bottom) / 2};
  POINT b = {(to.left + to.right) / 2, (to.top + to.bottom) / 2};
  ::ClientToScreen(hSlider, &a);
  ::ClientToScreen(hSlider, &b);
  OrvaDrag(a.x, a.y, b.x, b.y);
  OrvaRunUntilIdle();
}
