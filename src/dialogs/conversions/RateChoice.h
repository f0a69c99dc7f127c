// The choice of a new sampling rate that the Resample, Change speed and Adjust RPM rate dialogs
// share: the list 1182 of the usual rates ("8000 Hz" .. "48000 Hz") and "Other", whose rate is typed
// into the edit 1176 with its "Hz" text 1183, shown only while "Other" is selected.
#pragma once

#include "platform/base/WinTypes.h"

class CWnd;

enum { IDC_RATE_LIST = 1182, IDC_RATE_OTHER = 1176, IDC_RATE_OTHER_HZ = 1183 };

class CRateChoice {
 public:
  enum { RATE_COUNT = 8, OTHER_INDEX = 8, FREQUENCY_OUT_OF_RANGE = 5421 };

  // The listed rate of an index (0 for "Other" or an index out of the list).
  static int RateAt(int nIndex);
  // The list position of a rate; OTHER_INDEX when it is not listed.
  static int IndexOf(int nRate);
  // The rate chosen: the listed rate of the index, or the "Other" rate.
  static int ChosenRate(int nIndex, int nOtherRate)
  {
    return nIndex == OTHER_INDEX ? nOtherRate : RateAt(nIndex);
  }

  // The quality list beside the rates: index 0 "Very good" (order 8), 1 "Good" (order 4).
  static int QualityIndexOf(int nQuality) { return nQuality != 8 ? 1 : 0; }
  // The order of a quality index; nKept for an index outside the list.
  static int QualityAt(int nIndex, int nKept) { return nIndex == 0 ? 8 : nIndex == 1 ? 4 : nKept; }
  // An "Other" rate accepted for a source of nSourceRate Hz: at least 100 and the source rate / 20,
  // at most 20 times the source rate and 100000.
  static BOOL IsAcceptable(int nRate, int nSourceRate);

  // Fills the list (the dialog's initialisation).
  static void Fill(CWnd* pDlg);
  // Shows 1176 and 1183 exactly when the list's selection is "Other"; then, with bFocus, the edit takes
  // the focus with its whole text selected.
  static void ShowOther(CWnd* pDlg, BOOL bFocus);
  // TRUE when "Other" is selected and its edit is shown.
  static BOOL IsOtherShown(CWnd* pDlg);
  // The "%d" of the edit 1176; FALSE when it holds no number.
  static BOOL ReadOther(CWnd* pDlg, int& nRate);
};
