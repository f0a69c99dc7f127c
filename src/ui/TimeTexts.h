// Texts of sample positions, packed dates and times, typed times and numbers.
#pragma once

#include "platform/afx/String.h"
#include "platform/base/WinTypes.h"

// (year mod 100) * 10000 + month * 100 + day: 1999-12-31 is 991231.
LONG PackDate(int nYear, int nMonth, int nDay);
// hours * 1000000 + minutes * 10000 + seconds * 100 + hundredths: 13:05:09.25 is 13050925.
LONG PackTime(int nHours, int nMinutes, int nSeconds, int nHundredths);
// "yy-mm-dd".
CString FormatPackedDate(LONG nPacked);
// "hh:mm:ss.hh", "hh:mm:ss" or "hh:mm".
CString FormatPackedTime(LONG nPacked, BOOL bHundredths, BOOL bSeconds);

// The time of a frame position at a sampling rate: "s.mmm", "mm:ss.mmm" or "h:mm:ss.mmm", milliseconds
// truncated. pBuffer holds FORMAT_SAMPLE_TIME_SIZE characters. A rate of 0 or less gives "0.000".
enum { FORMAT_SAMPLE_TIME_SIZE = 32 };
void FormatSampleTimeBuf(LONG nPosition, LONG nRate, char* pBuffer);
CString FormatSampleTime(LONG nPosition, LONG nRate);

// Milliseconds of a text "[[hours:]minutes:]seconds[.fraction]"; fields that are not numbers count 0,
// and the fraction ends at its first character that is not a digit.
LONG ParseTimeMs(LPCSTR lpszText);

// Trailing zeros after a decimal point removed, then a trailing point: "2.500" gives "2.5", "3.000" "3".
CString TrimNumberText(LPCSTR lpszText);

// The number in a dialog item's text (its first 23 characters, read as atof does).
double GetDlgItemFloat(HWND hDlg, int nID);
