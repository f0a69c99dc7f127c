// Toolbox > Compare: the sample-by-sample difference of the source window's file and the destination
// window's file, written to a new file that opens in a window of its own.
#include "platform/base/Files.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "ui/ProgressDlg.h"
#include "windows/ChartHost.h"
#include "windows/FilePrompts.h"
#include "windows/SaveNameChecks.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

enum { IDS_OUTPUT_IS_OPEN = 0x7D62, stepFrames = 12288 };

// A - B of every sample: 16-bit modulo 65536, 8-bit stored bytes as a - b + 128 modulo 256.
void Subtract(BYTE* pA, const BYTE* pB, int nBytes, BOOL b8Bit)
{
  if (b8Bit) {
    for (int i = 0; i < nBytes; ++i) pA[i] = BYTE(pA[i] - pB[i] + 128);
    return;
  }
  for (int i = 0; i + 1 < nBytes; i += 2) {
    unsigned a = pA[i] | pA[i + 1] << 8, b = pB[i] | pB[i + 1] << 8;
    unsigned d = (a - b) & 0xFFFF;
    pA[i] = BYTE(d);
    pA[i + 1] = BYTE(d >> 8);
  }
}

}  // namespace

void CWaveWnd::ToolboxSubtract(CWaveWnd* pOther)
{
  if (!pOther || pOther == this) {
    ErrorBoxId(5077);
    return;
  }
  CWaveFile& a = m_file;
  CWaveFile& b = pOther->GetWaveFile();
  const CWaveHeader& ha = a.Header();
  const CWaveHeader& hb = b.Header();
  if (ha.m_nChannels != hb.m_nChannels) {
    ErrorBoxId(5099);
    return;
  }
  if (ha.m_wBitsPerSample != hb.m_wBitsPerSample) {
    ErrorBoxId(5100);
    return;
  }
  if (ha.m_nSamplesPerSec != hb.m_nSamplesPerSec) {
    ErrorBoxId(5101);
    return;
  }
  char path[260] = "result.wav";
  if (!PromptForSaveFile(nullptr, this, LoadProgramString(5285), path, "wav", nullptr,
                         "Wave files (*.WAV)|*.wav|", 1))
    return;
  // The output is never one of the inputs, nor a file a window shows.
  if (SamePath(path, m_strPath) || SamePath(path, pOther->GetPathName())) {
    ErrorBoxId(5184);
    return;
  }
  if (GetChartHost().FindChartByPath(path)) {
    CString text;
    text.Format(LoadProgramString(IDS_OUTPUT_IS_OPEN), path);
    ErrorBox(text);
    return;
  }
  if (!CheckNewSoundName(path) || !MayReplaceFile(path)) return;

  CWaveFile out;
  if (!out.Open(path, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) return;
  CStoredSamplesScope storedA(&a), storedB(&b), storedOut(&out);
  out.SetHeader(ha);
  const int nFrameBytes = std::max<int>(1, ha.m_nBlockAlign);
  const BOOL b8Bit = ha.m_wBitsPerSample == 8;
  const int n = std::min(a.GetLength(), b.GetLength());
  std::vector<BYTE> bufferA(size_t(stepFrames) * nFrameBytes), bufferB(bufferA.size());
  CProgressDlg progress;
  progress.Create(this);
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  for (int nDone = 0; nDone < n;) {
    int c = std::min(int(stepFrames), n - nDone);
    if (a.Seek(nDone, FILE_BEGIN) < 0 || a.Read(bufferA.data(), c) != c) break;
    if (b.Seek(nDone, FILE_BEGIN) < 0 || b.Read(bufferB.data(), c) != c) break;
    Subtract(bufferA.data(), bufferB.data(), c * nFrameBytes, b8Bit);
    if (out.Write(bufferA.data(), c) <= 0) {
      ErrorBoxId(IDS_DISK_FULL);
      break;
    }
    nDone += c;
    if (progress.SetPercent(int((long long)nDone * 100 / n), TRUE)) break;
  }
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  out.FlushHeader();
  out.Close();
  progress.Close();
  GetChartHost().OpenChart(path, FALSE);
}
