/*
 * Prints to a PDF file, each page being one compressed picture of a surface that the ordinary
 * drawing calls paint on. OrvaCreatePrinterDC makes the surface and a job kept under its device
 * context; StartDocA opens the file, StartPage and EndPage frame each page, and EndDoc writes the
 * index and gives the file its final name. Calls out of that order return SP_ERROR. The job
 * records the byte offset of each object as it is written, because the index at the end needs
 * them, and a failed write is remembered until EndDoc.
 */
#include "platform/gdi/GdiPrivate.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace gdi {

namespace {

// A document being written: objects go to a file beside the target, which takes its name at the end.
struct PrintJob {
  std::string path;     // from OrvaCreatePrinterDC
  std::string target;   // of the current document
  std::string partial;  // target + ".part"
  FILE* file = nullptr;
  long offset = 0;
  // Cleared by the first failed write and set again by StartDocA; Write does nothing while it is
  // false, so callers check it once at the end.
  bool ok = true;
  bool inPage = false;
  std::vector<long> offsets;  // of objects 1..n; 0 for objects not yet written
  std::vector<int> pages;     // page object numbers

  // Hands out the next object number before the object is written, so others can refer to it.
  // Numbers start at 1, hence the -1 in Begin.
  int Reserve()
  {
    offsets.push_back(0);
    return (int)offsets.size();
  }
  void Write(const void* data, size_t n)
  {
    if (!file || !ok) return;
    if (std::fwrite(data, 1, n, file) != n) ok = false;
    offset += (long)n;
  }
  void Write(const std::string& s) { Write(s.data(), s.size()); }
  void Begin(int object)
  {
    offsets[object - 1] = offset;
    Write(std::to_string(object) + " 0 obj\n");
  }
};

std::map<Dc*, PrintJob>& Jobs()
{
  static std::map<Dc*, PrintJob> jobs;
  return jobs;
}

// Null for a handle that is not a printer context. The result stays valid while other jobs come
// and go, since std::map does not move its entries.
PrintJob* JobOf(HDC hdc, Dc** out = nullptr)
{
  Dc* dc = GetDc(hdc);
  if (!dc || !dc->printer) return nullptr;
  if (out) *out = dc;
  auto it = Jobs().find(dc);
  return it == Jobs().end() ? nullptr : &it->second;
}

// Drops the unfinished document but keeps path, so the same context can start another one.
void Discard(PrintJob& job)
{
  if (job.file) {
    std::fclose(job.file);
    std::remove(job.partial.c_str());
  }
  job.file = nullptr;
  job.inPage = false;
  job.offsets.clear();
  job.pages.clear();
}

}  // namespace

void ClosePrinter(Dc* dc)
{
  // An unfinished document is abandoned here, and its partial file removed, rather than completed.
  auto it = Jobs().find(dc);
  if (it != Jobs().end()) {
    Discard(it->second);
    Jobs().erase(it);
  }
  OrvaDestroySurface(dc->windowSurface);
  dc->windowSurface = nullptr;
}

}  // namespace gdi

using namespace gdi;

// The mutex is recursive, which EndDoc needs: it calls EndPage while already holding the lock.
#define GDI_LOCK std::lock_guard<std::recursive_mutex> gdiGuard(Lock())

HDC OrvaCreatePrinterDC(LPCSTR pdfPath, int width, int height, int dpi)
{
  GDI_LOCK;
  if (dpi <= 0 || dpi > 2400) return nullptr;
  OrvaSurface* page = OrvaCreateSurface(width, height);
  if (!page) return nullptr;
  // EndPage reads the whole page, so a list of changed areas would serve nothing.
  page->keepsDirty = false;
  HDC hdc = OrvaCreateDC(page, POINT{0, 0}, nullptr);
  Dc* dc = GetDc(hdc);
  dc->printer = true;
  dc->dpi = dpi;
  Jobs()[dc].path = pdfPath ? pdfPath : "";
  return hdc;
}

int StartDocA(HDC hdc, const DOCINFOA* lpdi)
{
  GDI_LOCK;
  PrintJob* job = JobOf(hdc);
  // One document at a time: a second StartDocA fails until EndDoc or AbortDoc has closed the file.
  if (!job || job->file) return SP_ERROR;
  job->target = lpdi && lpdi->lpszOutput ? lpdi->lpszOutput : job->path;
  if (job->target.empty()) return SP_ERROR;
  // In the same directory as the target, so the final rename does not have to cross file systems.
  job->partial = job->target + ".part";
  job->file = std::fopen(job->partial.c_str(), "wb");
  if (!job->file) return SP_ERROR;
  job->ok = true;
  job->offset = 0;
  job->Reserve();  // 1: catalog
  job->Reserve();  // 2: page tree
  // The second line is a comment with bytes above 127, which by PDF convention marks the file as
  // binary.
  job->Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  return 1;
}

int StartPage(HDC hdc)
{
  GDI_LOCK;
  Dc* dc = nullptr;
  PrintJob* job = JobOf(hdc, &dc);
  if (!job || !job->file || job->inPage) return SP_ERROR;
  OrvaSurface* s = dc->windowSurface;
  // The surface is reused from page to page, so the last page has to be painted over with white.
  // Anything drawn before StartPage is lost.
  for (int y = 0; y < s->height; ++y) std::fill(s->Row(y), s->Row(y) + s->width, 0xFFFFFF);
  job->inPage = true;
  return 1;
}

int EndPage(HDC hdc)
{
  GDI_LOCK;
  Dc* dc = nullptr;
  PrintJob* job = JobOf(hdc, &dc);
  if (!job || !job->inPage) return SP_ERROR;
  job->inPage = false;
  OrvaSurface* s = dc->windowSurface;
  std::vector<Bytef> rgb((size_t)s->width * s->height * 3);
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) {
      DWORD p = s->Row(y)[x];
      Bytef* d = &rgb[((size_t)y * s->width + x) * 3];
      d[0] = (Bytef)(p >> 16);
      d[1] = (Bytef)(p >> 8);
      d[2] = (Bytef)p;
    }
  // On entry to compress2 this is the room available, on return the length used; only that many
  // bytes are written below.
  uLongf packedSize = compressBound((uLong)rgb.size());
  std::vector<Bytef> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rgb.data(), (uLong)rgb.size(), 6) != Z_OK) {
    job->ok = false;
    return SP_ERROR;
  }
  // The page is its image scaled to the page size in points.
  double wpt = s->width * 72.0 / dc->dpi, hpt = s->height * 72.0 / dc->dpi;
  // Numbers written without the C library's locale-dependent decimal point.
  auto number = [](double v) {
    // Works in whole hundredths: 2550 pixels at 300 dpi are 612 points, so h is 61200 and the text
    // 612.00.
    long h = std::lround(v * 100);
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%ld.%02ld", h / 100, h % 100);
    return std::string(buf);
  };
  std::string size = number(wpt) + " 0 0 " + number(hpt);
  // All three numbers are taken first because the page object names the other two. On the first
  // page they are 3, 4 and 5.
  int image = job->Reserve(), content = job->Reserve(), page = job->Reserve();
  job->Begin(image);
  job->Write("<< /Type /XObject /Subtype /Image /Width " + std::to_string(s->width) + " /Height " +
             std::to_string(s->height) +
             " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
             std::to_string(packedSize) + " >>\nstream\n");
  job->Write(packed.data(), packedSize);
  job->Write("\nendstream\nendobj\n");
  // A PDF image fills a unit square with its first row at the top, so scaling by the page size is
  // enough and no flip is needed.
  std::string draw = "q " + size + " 0 0 cm /Im0 Do Q\n";
  job->Begin(content);
  job->Write("<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "endstream\nendobj\n");
  std::string box = "[0 0 " + number(wpt) + " " + number(hpt) + "]";
  job->Begin(page);
  job->Write("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Resources << /XObject << /Im0 " +
             std::to_string(image) + " 0 R >> >> /Contents " + std::to_string(content) + " 0 R >>\nendobj\n");
  job->pages.push_back(page);
  return job->ok ? 1 : SP_ERROR;
}

int EndDoc(HDC hdc)
{
  GDI_LOCK;
  PrintJob* job = JobOf(hdc);
  if (!job || !job->file) return SP_ERROR;
  // A page left open is finished, not lost; if that fails, job->ok carries the failure to the end.
  if (job->inPage) EndPage(hdc);
  // Objects 1 and 2 come last in the file, as the page tree must list every page. The index makes
  // their position irrelevant.
  job->Begin(1);
  job->Write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  std::string kids;
  for (int p : job->pages) kids += std::to_string(p) + " 0 R ";
  job->Begin(2);
  job->Write("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(job->pages.size()) +
             " >>\nendobj\n");
  long xref = job->offset;
  // The extra entry is object 0, which the format requires as head of the free list: one page
  // gives five objects and a count of 6.
  job->Write("xref\n0 " + std::to_string(job->offsets.size() + 1) + "\n0000000000 65535 f \n");
  for (long off : job->offsets) {
    char line[32];
    // Index entries must be exactly 20 bytes long, including the space before the newline.
    std::snprintf(line, sizeof(line), "%010ld 00000 n \n", off);
    job->Write(line);
  }
  job->Write("trailer\n<< /Size " + std::to_string(job->offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n");
  bool ok = job->ok && std::fflush(job->file) == 0;
  // fclose stands first so that the file is closed even when ok is already false.
  ok = std::fclose(job->file) == 0 && ok;
  job->file = nullptr;
  job->offsets.clear();
  job->pages.clear();
  if (!ok || std::rename(job->partial.c_str(), job->target.c_str()) != 0) {
    std::remove(job->partial.c_str());
    return SP_ERROR;
  }
  return 1;
}

int AbortDoc(HDC hdc)
{
  GDI_LOCK;
  PrintJob* job = JobOf(hdc);
  if (!job) return SP_ERROR;
  // Succeeds even when no document is open, since Discard then has only empty lists to clear.
  Discard(*job);
  return 1;
}
