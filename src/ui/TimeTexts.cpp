/*
 * Converts between numbers and the texts shown or typed for dates, times and sample positions.
 * Packed values hold two decimal digits to a field and are taken apart by division and remainder.
 * Sample times and typed times use whole-number arithmetic, widened to 64 bits where products
 * could overflow. None of the functions keeps any state.
 */
#include "ui/TimeTexts.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/user/Dialog.h"

LONG PackDate(int nYear, int nMonth, int nDay)
{
  return (LONG)((nYear % 100) * 10000 + nMonth * 100 + nDay);
}

LONG PackTime(int nHours, int nMinutes, int nSeconds, int nHundredths)
{
  return (LONG)(nHours * 1000000 + nMinutes * 10000 + nSeconds * 100 + nHundredths);
}

CString FormatPackedDate(LONG nPacked)
{
  CString s;
  // 2005-03-07 packs to 50307, and the padding restores the lost zero: "05-03-07".
  s.Format("%02ld-%02ld-%02ld", nPacked / 10000, (nPacked % 10000) / 100, nPacked % 100);
  return s;
}

CString FormatPackedTime(LONG nPacked, BOOL bHundredths, BOOL bSeconds)
{
  // 13050925 splits into 13, 5, 9 and 25. The hundredths are shown only with bHundredths, which
  // takes precedence over bSeconds.
  LONG h = nPacked / 1000000, m = (nPacked % 1000000) / 10000, s = (nPacked % 10000) / 100,
       hs = nPacked % 100;
  CString t;
  if (bHundredths)
    t.Format("%02ld:%02ld:%02ld.%02ld", h, m, s, hs);
  else if (bSeconds)
    t.Format("%02ld:%02ld:%02ld", h, m, s);
  else
    t.Format("%02ld:%02ld", h, m);
  return t;
}

void FormatSampleTimeBuf(LONG nPosition, LONG nRate, char* pBuffer)
{
  if (nRate <= 0) {
    std::snprintf(pBuffer, FORMAT_SAMPLE_TIME_SIZE, "0.000");
    return;
  }
  // Whole numbers throughout: a frame at an exact millisecond shows that millisecond (1.200 s, not
  // 1.199 as a floating-point quotient would give), and the rest is truncated.
  const long long seconds = nPosition / nRate;
  // Position 52920 at rate 44100 leaves 8820 frames after one second, and 8820 * 1000 / 44100 is
  // 200, so the text is "1.200". The product is 64-bit because a large remainder times 1000 would
  // not fit a LONG.
  const int ms = int((long long)(nPosition % nRate) * 1000 / nRate);
  const int h = int(seconds / 3600), m = int(seconds % 3600 / 60), s = int(seconds % 60);
  if (h > 0)
    std::snprintf(pBuffer, FORMAT_SAMPLE_TIME_SIZE, "%01d:%02d:%02d.%03d", h, m, s, ms);
  else if (m > 0)
    std::snprintf(pBuffer, FORMAT_SAMPLE_TIME_SIZE, "%02d:%02d.%03d", m, s, ms);
  else
    std::snprintf(pBuffer, FORMAT_SAMPLE_TIME_SIZE, "%d.%03d", s, ms);
}

CString FormatSampleTime(LONG nPosition, LONG nRate)
{
  char buf[FORMAT_SAMPLE_TIME_SIZE];
  FormatSampleTimeBuf(nPosition, nRate, buf);
  return buf;
}

namespace {

// The leading decimal number of s, 0 when there is none; bounded so that sums of them stay exact.
LONGLONG ReadInt(const std::string& s)
{
  // Even 1000000000 hours in milliseconds is 3.6e15, well within 64 bits.
  return std::clamp<LONGLONG>(std::strtoll(s.c_str(), nullptr, 10), -1000000000LL, 1000000000LL);
}

}  // namespace

LONG ParseTimeMs(LPCSTR lpszText)
{
  std::string text = lpszText ? lpszText : "";
  LONG fraction = 0;
  size_t dot = text.rfind('.');
  if (dot != std::string::npos) {
    // Digits past the third are ignored: ".5" gives 500 and ".0625" gives 62.
    static const int weights[3] = {100, 10, 1};
    for (size_t i = 0; i < 3 && dot + 1 + i < text.size(); ++i) {
      char c = text[dot + 1 + i];
      if (c < '0' || c > '9') break;
      fraction += (c - '0') * weights[i];
    }
    text.resize(dot);
  }
  // The fields are read from the right, so a lone number is seconds. "1:02:03.5" gives 500 + 3000
  // + 120000 + 3600000 = 3723500.
  LONGLONG hours = 0, minutes = 0, seconds = 0;
  size_t colon = text.rfind(':');
  seconds = ReadInt(colon == std::string::npos ? text : text.substr(colon + 1));
  if (colon != std::string::npos && colon != 0) {
    text.resize(colon);
    size_t colon2 = text.rfind(':');
    minutes = ReadInt(colon2 == std::string::npos ? text : text.substr(colon2 + 1));
    if (colon2 != std::string::npos && colon2 != 0) hours = ReadInt(text.substr(0, colon2));
  }
  // Times past the LONG range are clipped, never wrapped.
  return (LONG)std::clamp<LONGLONG>(fraction + seconds * 1000 + minutes * 60000 + hours * 3600000, INT32_MIN,
                                    INT32_MAX);
}

CString TrimNumberText(LPCSTR lpszText)
{
  std::string s = lpszText ? lpszText : "";
  // Without a point the zeros count: "100" must stay "100".
  if (s.find('.') == std::string::npos) return s.c_str();
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s.c_str();
}

double GetDlgItemFloat(HWND hDlg, int nID)
{
  // With no text or no number in the item, atof gives 0.
  char text[24] = "";
  ::GetDlgItemTextA(hDlg, nID, text, sizeof text);
  return std::atof(text);
}
