// CTime (a moment, whole seconds since 1970 UTC, shown in local time) and CTimeSpan.
#pragma once

#include <ctime>

#include "platform/afx/String.h"
#include "platform/base/Files.h"

// A signed number of seconds. Division truncates toward zero, so a span of -90 gives -1 from
// GetMinutes and -30 from GetSeconds.
class CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(time_t timeSpan) : m_timeSpan(timeSpan) {}
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

  LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
  LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
  // What is left after whole days: 93784 seconds are 26 total hours and 1 day, so this gives 2.
  int GetHours() const { return (int)(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
  // With the same 93784 seconds, 1563 total minutes less 26 * 60 leave 3.
  int GetMinutes() const { return (int)(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const { return m_timeSpan; }
  int GetSeconds() const { return (int)(GetTotalSeconds() - GetTotalMinutes() * 60); }  // 0 to 59
  time_t GetTimeSpan() const { return m_timeSpan; }
  // %D days, %H hours, %M minutes, %S seconds, %% a percent sign.
  CString Format(LPCSTR pFormat) const;

  // The sum is a plain time_t, turned back into a span by the implicit constructor.
  CTimeSpan operator+(CTimeSpan other) const { return m_timeSpan + other.m_timeSpan; }
  CTimeSpan operator-(CTimeSpan other) const { return m_timeSpan - other.m_timeSpan; }
  CTimeSpan& operator+=(CTimeSpan other)
  {
    m_timeSpan += other.m_timeSpan;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan other)
  {
    m_timeSpan -= other.m_timeSpan;
    return *this;
  }
  // Compares the seconds, and being defaulted it supplies == as well.
  auto operator<=>(const CTimeSpan&) const = default;

 private:
  time_t m_timeSpan = 0;
};

// Holds no time zone: the zone comes in when fields are read or text is made. A default object is
// the moment 0.
class CTime {
 public:
  static CTime GetCurrentTime();

  CTime() = default;
  CTime(time_t time) : m_time(time) {}
  // Local time; nDST -1 lets the C library decide on daylight saving.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(const FILETIME& fileTime, int nDST = -1);

  time_t GetTime() const { return m_time; }
  struct tm* GetLocalTm(struct tm* ptm) const;
  struct tm* GetGmtTm(struct tm* ptm) const;
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  // strftime codes; "%#d" and the like drop leading zeros.
  CString Format(LPCSTR pFormat) const;
  CString FormatGmt(LPCSTR pFormat) const;

  // A bare integer converts to both CTime and CTimeSpan, so "t - 60" is ambiguous; write "t -
  // CTimeSpan(60)".
  CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
  CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
  // Adds elapsed seconds, not calendar days, so 24 hours across a daylight saving change shift the
  // local hour.
  CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
  CTime& operator+=(CTimeSpan span)
  {
    m_time += span.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan span)
  {
    m_time -= span.GetTimeSpan();
    return *this;
  }
  auto operator<=>(const CTime&) const = default;

 private:
  time_t m_time = 0;
};
