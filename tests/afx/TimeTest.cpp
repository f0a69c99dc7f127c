/*
 * Checks CTime and CTimeSpan by building values from fields and reading them back as parts,
 * totals, text and differences.
 */
#include "platform/afx/Time.h"

#include <gtest/gtest.h>
#include <stdlib.h>

TEST(CTime, FieldsAndFormat)
{
  // The fields are local time, so the zone is pinned to UTC for the fixed second count below;
  // tzset applies the change.
  setenv("TZ", "UTC0", 1);
  tzset();
  CTime t(1998, 3, 7, 9, 5, 2);
  EXPECT_EQ(t.GetTime(), 889261502);
  EXPECT_EQ(t.GetYear(), 1998);
  EXPECT_EQ(t.GetMonth(), 3);
  EXPECT_EQ(t.GetDay(), 7);
  EXPECT_EQ(t.GetHour(), 9);
  EXPECT_EQ(t.GetMinute(), 5);
  EXPECT_EQ(t.GetSecond(), 2);
  EXPECT_EQ(t.GetDayOfWeek(), 7);  // Saturday
  EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "1998-03-07 09:05:02");
  EXPECT_EQ(t.Format("%#d.%#m.%y %%"), "7.3.98 %");
  EXPECT_EQ(t.Format(""), "");

  FILETIME ft = OrvaUnixTimeToFileTime(889261502, 0);
  EXPECT_EQ(CTime(ft), t);
  // 1 day, 2 hours, 3 minutes and 4 seconds: 86400 + 7200 + 180 + 4 = 93784.
  CTime later = t + CTimeSpan(1, 2, 3, 4);
  EXPECT_EQ((later - t).GetTotalSeconds(), 93784);
  EXPECT_TRUE(later > t);
  unsetenv("TZ");
  tzset();
}

TEST(CTimeSpan, PartsAndTotals)
{
  CTimeSpan span(2, 3, 4, 5);
  EXPECT_EQ(span.GetDays(), 2);
  EXPECT_EQ(span.GetHours(), 3);
  // 2 * 24 + 3, where GetHours gives only the 3.
  EXPECT_EQ(span.GetTotalHours(), 51);
  EXPECT_EQ(span.GetMinutes(), 4);
  EXPECT_EQ(span.GetSeconds(), 5);  // the seconds of the minute, not the total
  EXPECT_EQ(span.GetTotalSeconds(), 183845);
  EXPECT_EQ(span.Format("%D days %H:%M:%S"), "2 days 03:04:05");
  EXPECT_EQ(CTimeSpan(75).GetSeconds(), 15);
}
