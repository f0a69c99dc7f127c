/*
 * Prints two pages through a printer DC, then reads the file back and checks it as a PDF: its
 * header, page count, cross-reference offsets and the pixels of the first page. The same DC then
 * takes a document that is aborted and one that cannot start, so those cases have to follow the
 * finished EndDoc.
 */
#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::string& path)
{
  // Binary mode matters because the PDF's offsets and stream length count raw bytes.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path)
{
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

}  // namespace

TEST(Print, PagesBecomeAPdfWithAValidCrossReference)
{
  std::string path = ::testing::TempDir() + "gdi-print.pdf";
  // A file left by an earlier run would make the check before EndDoc fail.
  std::remove(path.c_str());
  HDC dc = OrvaCreatePrinterDC(path.c_str(), 40, 20, 100);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 40);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 100);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  // The output name is null here, so the document goes to the path given when the DC was created;
  // the later documents name their own.
  DOCINFO di{sizeof(DOCINFO), "Spectrum", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  RECT r{0, 0, 10, 20};
  FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_FALSE(Exists(path));  // not before the document is complete
  ASSERT_GT(EndDoc(dc), 0);

  std::string pdf = ReadFile(path);
  ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  // Every cross-reference entry points at its object.
  size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref") + 10));
  ASSERT_EQ(pdf.compare(xref, 4, "xref"), 0);
  // Skips the five characters of "xref" and its line end. The next two numbers are the first
  // object number and the entry count, with the free entry 0 included.
  std::istringstream table(pdf.substr(xref + 5));
  int first, count;
  table >> first >> count;
  std::string off, gen, kind;
  table >> off >> gen >> kind;  // the free entry
  for (int i = 1; i < count; ++i) {
    table >> off >> gen >> kind;
    std::string head = std::to_string(i) + " 0 obj";
    EXPECT_EQ(pdf.compare(std::stoul(off), head.size(), head), 0) << i;
  }
  // The first page's image holds the black band.
  size_t image = pdf.find("/Subtype /Image");
  size_t length = std::stoul(pdf.substr(pdf.find("/Length", image) + 8));
  size_t data = pdf.find("stream\n", image) + 7;
  // Three bytes a pixel without row padding: 40 * 20 * 3 = 2400.
  std::vector<Bytef> rgb(40 * 20 * 3);
  uLongf size = (uLongf)rgb.size();
  ASSERT_EQ(uncompress(rgb.data(), &size, (const Bytef*)pdf.data() + data, (uLong)length), Z_OK);
  // Row 5, columns 9 and 10. The fill's right edge, 10, is excluded, so column 9 is the last black
  // one and column 10 is still white paper.
  EXPECT_EQ(rgb[(5 * 40 + 9) * 3], 0);
  EXPECT_EQ(rgb[(5 * 40 + 10) * 3], 255);

  // An aborted document leaves no file.
  std::string aborted = ::testing::TempDir() + "gdi-aborted.pdf";
  DOCINFO other{sizeof(DOCINFO), "x", aborted.c_str(), nullptr, 0};
  ASSERT_GT(StartDoc(dc, &other), 0);
  StartPage(dc);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_FALSE(Exists(aborted));
  EXPECT_FALSE(Exists(aborted + ".part"));
  // A folder that does not exist is an error, not a silent success.
  DOCINFO bad{sizeof(DOCINFO), "x", "/nonexistent-folder/out.pdf", nullptr, 0};
  EXPECT_EQ(StartDoc(dc, &bad), SP_ERROR);
  // The failed StartDoc left no document open, so there is no page to end either.
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  DeleteDC(dc);
  std::remove(path.c_str());
}
