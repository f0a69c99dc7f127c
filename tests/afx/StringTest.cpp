/*
 * Checks CString formatting, searching, slicing, editing, comparing, raw buffer access and loading
 * from a string resource against fixed results. The table tests compute each row's string while
 * the array is built and compare the rows in a loop afterwards. The editing and buffer tests carry
 * one string through a chain of steps, so an expectation there rests on the steps before it.
 */
#include "platform/afx/String.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CString, FormatByTable)
{
  CString name("take.wav");
  struct Case {
    CString got;
    const char* want;
  } cases[] = {
    {[&] {
       CString s;
       s.Format("Couldn't open a file %s.", name);
       return s;
     }(),
     "Couldn't open a file take.wav."},
    {[&] {
       CString s;
       s.Format("%d|%5d|%-4d|%03d", -7, 42, 1, 5);
       return s;
     }(),
     "-7|   42|1   |005"},
    {[] {
       CString s;
       // 4000000000 is above 2147483647, so %lu must read the DWORD as unsigned; as a signed
       // 32-bit number it would print -294967296.
       s.Format("%ld %lu %lx", (LONG)-1, (DWORD)4000000000u, (DWORD)0xBEEF);
       return s;
     }(),
     "-1 4000000000 beef"},
    {[] {
       CString s;
       s.Format("%I64d %lld", (LONGLONG)1 << 40, (LONGLONG)-5);
       return s;
     }(),
     "1099511627776 -5"},
    {[] {
       CString s;
       // 2.25 and 2.5 are exact in binary, so both are ties and round to the even digit: 2.2 and
       // 2.
       s.Format("%1.2f %.1f %.0f %g", 3.14159, 2.25f, 2.5, 0.0001);
       return s;
     }(),
     "3.14 2.2 2 0.0001"},
    {[] {
       CString s;
       s.Format("%c%c %s %%", 'O', 'K', (LPCSTR) nullptr);
       return s;
     }(),
     "OK (null) %"},
    {[] {
       CString s;
       s.Format("%*d|%.*s", 4, 7, 2, "abc");
       return s;
     }(),
     "   7|ab"},
    {[] {
       CString s;
       // %hd keeps the low 16 bits: 70000 - 65536 = 4464.
       s.Format("%X %hd %u", 255, 70000, -1);
       return s;
     }(),
     "FF 4464 4294967295"},
    {[] {
       CString s;
       s.Format("%d %d", 1);
       return s;
     }(),
     "1 0"},  // a missing argument reads as 0
  };
  for (const Case& c : cases) EXPECT_STREQ((LPCSTR)c.got, c.want);

  CString big;
  big.Format("%s", CString('x', 1000));
  EXPECT_EQ(big.GetLength(), 1000);
}

TEST(CString, SearchAndExtractByTable)
{
  const CString s("C:/Sound/Take.One.WAV");
  EXPECT_EQ(s.Find('/'), 2);
  EXPECT_EQ(s.Find('/', 3), 8);
  EXPECT_EQ(s.Find('/', 100), -1);
  EXPECT_EQ(s.Find("Take"), 9);
  EXPECT_EQ(s.Find("Take", 10), -1);
  EXPECT_EQ(s.Find(""), 0);
  EXPECT_EQ(s.ReverseFind('.'), 17);
  EXPECT_EQ(s.ReverseFind('#'), -1);
  // The earliest position in the string wins, not the order of the set: ':' at 1 comes before '.'
  // at 13.
  EXPECT_EQ(s.FindOneOf(".:"), 1);
  EXPECT_EQ(s.FindOneOf(""), -1);

  // Starts and counts out of range are clamped: Mid(-3, 2) begins at 0, and Mid(18, 100) stops at
  // the string's end.
  struct Case {
    CString got;
    const char* want;
  } cases[] = {
    {s.Mid(18), "WAV"},
    {s.Mid(18, 2), "WA"},
    {s.Mid(18, 100), "WAV"},
    {s.Mid(100), ""},
    {s.Mid(-3, 2), "C:"},
    {s.Left(2), "C:"},
    {s.Left(-1), ""},
    {s.Left(100), "C:/Sound/Take.One.WAV"},
    {s.Right(3), "WAV"},
    {s.Right(100), "C:/Sound/Take.One.WAV"},
    {CString("12.5dB").SpanIncluding("0123456789."), "12.5"},
    {CString("name;rest").SpanExcluding(";,"), "name"},
  };
  for (const Case& c : cases) EXPECT_STREQ((LPCSTR)c.got, c.want);
}

TEST(CString, EditingAndComparing)
{
  CString s("  Hello World \t\n");
  s.TrimRight();
  s.TrimLeft();
  EXPECT_EQ(s, "Hello World");
  EXPECT_EQ(s.Replace("o", "00"), 2);
  EXPECT_EQ(s, "Hell00 W00rld");
  EXPECT_EQ(s.Replace('0', 'o'), 4);
  EXPECT_EQ(s.Remove('o'), 4);
  EXPECT_EQ(s, "Hell Wrld");
  // Insert and Delete return the new length: 9 characters become 10, then 11 as index 100 means
  // the end, then 5.
  EXPECT_EQ(s.Insert(4, 'o'), 10);
  EXPECT_EQ(s.Insert(100, "!"), 11);
  EXPECT_EQ(s.Delete(5, 100), 5);
  EXPECT_EQ(s, "Hello");
  s.MakeUpper();
  EXPECT_EQ(s, "HELLO");
  CString accents("\xE9t\xC9");  // e acute, t, E acute in Windows-1252
  accents.MakeUpper();
  EXPECT_EQ(accents, "\xC9T\xC9");
  accents.MakeLower();
  EXPECT_EQ(accents, "\xE9t\xE9");

  EXPECT_EQ(CString("abc").Compare("abd"), -1);
  EXPECT_EQ(CString("RESULT.WAV").CompareNoCase("result.wav"), 0);
  // Case is folded before ordering; by raw bytes 'a' (97) would come after 'B' (66).
  EXPECT_LT(CString("a").CompareNoCase("B"), 0);
  EXPECT_TRUE(CString("a") < "b");
  EXPECT_TRUE("b" > CString("a"));
  EXPECT_EQ("x" + CString("y") + 'z', "xyz");

  CString t("xxabcxx");
  t.TrimLeft('x');
  t.TrimRight("xc");
  EXPECT_EQ(t, "ab");
  t.SetAt(0, 'A');
  t.SetAt(9, 'Z');  // out of range: ignored
  EXPECT_EQ(t.GetAt(0), 'A');
  EXPECT_EQ(t[1], 'b');
  EXPECT_EQ(t.GetAt(5), 0);
}

TEST(CString, BufferAccess)
{
  CString s("abc");
  char* p = s.GetBuffer(20);
  EXPECT_EQ(std::strncmp(p, "abc", 3), 0);
  std::strcpy(p, "longer text");
  // Without a length, the new one is taken from the terminating zero.
  s.ReleaseBuffer();
  EXPECT_EQ(s, "longer text");
  p = s.GetBufferSetLength(3);
  p[2] = 'X';
  EXPECT_EQ(s, "loX");
  p = s.GetBuffer(0);
  p[1] = 0;
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 1);
  s.ReleaseBuffer(0);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, LoadFromTheStringTable)
{
  // A string block for ids 5152..5167 with id 5165 = "Couldn't open a file %s."
  static BYTE block[2 * 16 + 2 * 24] = {};
  const char text[] = "Couldn't open a file %s.";
  // Each empty string is one zero 16-bit length, so 13 of them put id 5165 at byte 26.
  BYTE* p = block + 2 * 13;  // ids 5152..5164 are empty
  *p = (BYTE)(sizeof(text) - 1);
  p += 2;
  for (const char* c = text; *c; ++c, p += 2) *p = (BYTE)*c;
  // Blocks hold 16 ids and are numbered from 1: 5165 / 16 + 1 = 323.
  OrvaRegisterResource(RT_STRING, MAKEINTRESOURCE(5165 / 16 + 1), block, sizeof(block));

  CString s;
  EXPECT_TRUE(s.LoadString(5165));
  EXPECT_EQ(s, text);
  s.Format(5165, CString("a.wav"));
  EXPECT_EQ(s, "Couldn't open a file a.wav.");
  // An id whose stored length is zero counts as not found, and the old text is cleared.
  EXPECT_FALSE(s.LoadString(5166));
  EXPECT_TRUE(s.IsEmpty());
}
