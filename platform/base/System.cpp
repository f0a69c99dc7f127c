/*
 * Reports a fixed Windows NT version and converts between the system clock, FILETIME and
 * SYSTEMTIME. Conversions go through a 64-bit count of 100 ns ticks since 1601, which is reduced
 * to Unix seconds for the C library's calendar functions. Local time is the same count shifted by
 * the UTC offset, so GetLocalTime shifts first and then uses the same breakdown as UTC. No state
 * is kept between calls.
 */
#include "platform/base/System.h"

#include <sys/time.h>

#include <cstring>
#include <ctime>

namespace {

const ULONGLONG kTicksPerSecond = 10000000ULL;
// 134,774 days of 86,400 seconds.
const LONGLONG kEpochDifference = 11644473600LL;  // seconds from 1601 to 1970

ULONGLONG Ticks(const FILETIME& ft)
{
  // The cast must come before the shift, since a 32-bit value can't be shifted by 32.
  return ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

FILETIME FromTicks(ULONGLONG ticks)
{
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)ticks;
  ft.dwHighDateTime = (DWORD)(ticks >> 32);
  return ft;
}

void FillSystemTime(const struct tm& t, int nMilliseconds, LPSYSTEMTIME p)
{
  // struct tm counts years from 1900 and months from 0: 99 and 0 become 1999 and 1.
  p->wYear = (WORD)(t.tm_year + 1900);
  p->wMonth = (WORD)(t.tm_mon + 1);
  p->wDayOfWeek = (WORD)t.tm_wday;
  p->wDay = (WORD)t.tm_mday;
  p->wHour = (WORD)t.tm_hour;
  p->wMinute = (WORD)t.tm_min;
  p->wSecond = (WORD)t.tm_sec;
  p->wMilliseconds = (WORD)nMilliseconds;
}

// Seconds between local time and UTC at the given moment.
LONGLONG LocalOffset(time_t when)
{
  struct tm t;
  localtime_r(&when, &t);
  // Positive east of Greenwich and with daylight saving included: 3600 at UTC+1.
  return t.tm_gmtoff;
}

}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA p)
{
  // The caller must set the size field before the call.
  if (!p || p->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  p->dwMajorVersion = 4;
  p->dwMinorVersion = 0;
  p->dwBuildNumber = 1381;
  p->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::strcpy(p->szCSDVersion, "Service Pack 6");
  return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME p)
{
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  *p = OrvaUnixTimeToFileTime(ts.tv_sec, (LONG)ts.tv_nsec);
}

void GetSystemTime(LPSYSTEMTIME p)
{
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToSystemTime(&ft, p);
}

void GetLocalTime(LPSYSTEMTIME p)
{
  FILETIME ft, local;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToLocalFileTime(&ft, &local);
  FileTimeToSystemTime(&local, p);
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME p)
{
  ULONGLONG ticks = Ticks(*lpFileTime);
  if (ticks >= 0x8000000000000000ULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Signed arithmetic, so moments before 1970 become negative seconds.
  time_t seconds = (time_t)((LONGLONG)(ticks / kTicksPerSecond) - kEpochDifference);
  struct tm t;
  if (!gmtime_r(&seconds, &t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A remainder of 1,234,567 ticks gives 123 ms; the rest is dropped.
  FillSystemTime(t, (int)(ticks % kTicksPerSecond / 10000), p);
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* p, LPFILETIME lpFileTime)
{
  // wDayOfWeek is ignored.
  if (p->wYear < 1601 || p->wYear > 30827 || p->wMonth < 1 || p->wMonth > 12 || p->wDay < 1 || p->wDay > 31 ||
      p->wHour > 23 || p->wMinute > 59 || p->wSecond > 59 || p->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct tm t = {};
  t.tm_year = p->wYear - 1900;
  t.tm_mon = p->wMonth - 1;
  t.tm_mday = p->wDay;
  t.tm_hour = p->wHour;
  t.tm_min = p->wMinute;
  t.tm_sec = p->wSecond;
  // timegm normalises t in place: 31 April becomes 1 May, so tm_mday no longer matches wDay.
  time_t seconds = timegm(&t);
  if (t.tm_mday != p->wDay) {  // 31 April and the like
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFileTime = FromTicks((ULONGLONG)((LONGLONG)seconds + kEpochDifference) * kTicksPerSecond +
                          (ULONGLONG)p->wMilliseconds * 10000);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
  ULONGLONG ticks = Ticks(*lpFileTime);
  // The offset is looked up for this moment, so a summer date gets summer time even in winter.
  time_t when = (time_t)((LONGLONG)(ticks / kTicksPerSecond) - kEpochDifference);
  *lpLocalFileTime = FromTicks(ticks + (ULONGLONG)(LocalOffset(when) * (LONGLONG)kTicksPerSecond));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
  ULONGLONG ticks = Ticks(*lpLocalFileTime);
  time_t when = (time_t)((LONGLONG)(ticks / kTicksPerSecond) - kEpochDifference);
  // The local count read as UTC is off by the offset itself, so a first lookup corrects the moment
  // for the second. At UTC+2, 12:00 local is looked up again at 10:00 UTC.
  LONGLONG offset = LocalOffset(when - LocalOffset(when));
  *lpFileTime = FromTicks(ticks - (ULONGLONG)(offset * (LONGLONG)kTicksPerSecond));
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
  ULONGLONG ta = Ticks(*a), tb = Ticks(*b);
  return ta < tb ? -1 : ta > tb ? 1 : 0;
}
