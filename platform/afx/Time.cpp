/*
 * Turns moments and durations into calendar fields and text. Each CTime getter or formatter breaks
 * the stored seconds into a tm on the spot with localtime_r or gmtime_r, so no broken-down time is
 * cached. Both CTime formatters end in FormatTm, which wraps strftime; CTimeSpan expands its own
 * few codes because strftime works on dates, not durations.
 */
#include "platform/afx/Time.h"

#include <string>

namespace {

CString FormatTm(LPCSTR pFormat, const struct tm& t)
{
  std::string f;
  for (const char* p = pFormat ? pFormat : ""; *p; ++p) {
    f += *p;
    // "%#d" is rewritten as "%-d", the strftime spelling used here. Other pairs are copied whole,
    // so in "%%#d" the second percent sign does not start a code.
    if (*p == '%' && p[1] == '#') {
      f += '-';
      ++p;
    } else if (*p == '%' && p[1]) {
      f += *++p;
    }
  }
  // strftime returns 0 for an empty format as well as for a full buffer, so this case must leave
  // before the loop.
  if (f.empty()) return CString();
  std::string buf(256, '\0');
  for (;;) {
    size_t n = std::strftime(buf.data(), buf.size(), f.c_str(), &t);
    // Zero can also mean text that is truly empty, so growth from 256 stops after a try with
    // 262144 bytes.
    if (n > 0 || buf.size() > 65536) return CString(buf.substr(0, n));
    buf.resize(buf.size() * 4);
  }
}

}  // namespace

// For 1 day, 2 hours, 3 minutes and 4 seconds this gives 93784.
CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + (time_t)24 * lDays)))
{
}

CString CTimeSpan::Format(LPCSTR pFormat) const
{
  CString out;
  CString part;
  for (const char* p = pFormat ? pFormat : ""; *p; ++p) {
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'D':
        part.Format("%I64d", GetDays());
        break;
      case 'H':
        part.Format("%02d", GetHours());
        break;
      case 'M':
        part.Format("%02d", GetMinutes());
        break;
      case 'S':
        part.Format("%02d", GetSeconds());
        break;
      case '%':
        part = "%";
        break;
      default:
        part.Format("%%%c", *p);
        break;
    }
    out += part;
  }
  return out;
}

CTime CTime::GetCurrentTime()
{
  return CTime(std::time(nullptr));
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
  struct tm t = {};
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = nHour;
  t.tm_min = nMin;
  t.tm_sec = nSec;
  t.tm_isdst = nDST;
  // mktime normalises fields out of range, so month 13 becomes January of the next year.
  m_time = std::mktime(&t);
}

CTime::CTime(const FILETIME& fileTime, int) : m_time((time_t)OrvaFileTimeToUnixTime(fileTime)) {}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
  return localtime_r(&m_time, ptm);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
  return gmtime_r(&m_time, ptm);
}

#define ORVA_TM_FIELD(name, expr) \
  int CTime::name() const         \
  {                               \
    struct tm t = {};             \
    GetLocalTm(&t);               \
    return expr;                  \
  }
ORVA_TM_FIELD(GetYear, t.tm_year + 1900)
ORVA_TM_FIELD(GetMonth, t.tm_mon + 1)
ORVA_TM_FIELD(GetDay, t.tm_mday)
ORVA_TM_FIELD(GetHour, t.tm_hour)
ORVA_TM_FIELD(GetMinute, t.tm_min)
ORVA_TM_FIELD(GetSecond, t.tm_sec)
ORVA_TM_FIELD(GetDayOfWeek, t.tm_wday + 1)
#undef ORVA_TM_FIELD

CString CTime::Format(LPCSTR pFormat) const
{
  struct tm t = {};
  GetLocalTm(&t);
  return FormatTm(pFormat, t);
}

CString CTime::FormatGmt(LPCSTR pFormat) const
{
  struct tm t = {};
  GetGmtTm(&t);
  return FormatTm(pFormat, t);
}
