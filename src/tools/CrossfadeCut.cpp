/*
 * Removes a block from a wave window and smooths the joint by blending the frames around its start
 * into those around its end. CrossfadeCut changes the window's file: it reads and blends both
 * stretches, cuts, then writes the blend over the joint. PreviewCrossfadeCut builds the same joint
 * in a temporary file and plays that through a hidden window. Both place the stretches alike and
 * share BlendCrossfade.
 */
#include "tools/CrossfadeCut.h"

#include <cstdio>
#include "tools/WaveFrames.h"
#include "ui/MessageBoxes.h"
#include "windows/ChartHost.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <vector>

void BlendCrossfade(SHORT* x, const SHORT* y, int N, int C)
{
  for (int i = 0; i < N; ++i)
    for (int c = 0; c < C; ++c) {
      // Frame 0 is pure x and the last frame stops one step short of y: 1000 into 200 over N = 4
      // gives 1000, 800, 600, 400. The 64-bit type keeps the product from overflowing on long
      // fades.
      long long xv = x[size_t(i) * C + c], yv = y[size_t(i) * C + c];
      x[size_t(i) * C + c] = SHORT(xv - (xv - yv) * i / N);
    }
}

CrossfadeCutResult CrossfadeCut(CWaveWnd* pWnd, int* pN, int a, int b)
{
  if (!pWnd || !pN) return crossfadeCutFailed;
  if (a < 0) {
    if (!pWnd->HasBlock()) {
      ErrorBoxId(5366);
      return crossfadeCutNoBlock;
    }
    a = pWnd->GetBlockStart();
    b = pWnd->GetBlockEnd();
  }
  if (b - a <= 0) {
    ErrorBoxId(5366);
    return crossfadeCutNoBlock;
  }
  const int N = std::max(0, *pN);
  const int h = N / 2;
  const int d = a - h;
  CWaveFile& file = pWnd->GetWaveFile();
  // The cut removes a .. b, so the second stretch starts h frames before frame b + 1.
  if (d < 0 || (long long)file.GetLength() < (long long)b + 1 + N - h) return crossfadeCutNoRoom;
  const int C = pWnd->IsStereo() ? 2 : 1;
  std::vector<SHORT> x(size_t(N) * C), y(size_t(N) * C);
  if (N > 0) {
    // Both stretches must be read before the cut moves the frames. With a = 1000, b = 1999 and N =
    // 100, x is 950 .. 1049 and y is 1950 .. 2049; the blend goes back to 950, and old frame 2050
    // follows it at 1050.
    if (ReadFrames16(file, d, N, x.data()) != N || ReadFrames16(file, b + 1 - h, N, y.data()) != N)
      return crossfadeCutFailed;
    BlendCrossfade(x.data(), y.data(), N, C);
  }
  pWnd->SetBlock(a, b, pWnd->m_hWnd != nullptr ? Redraw::yes : Redraw::no);
  // Set before Cut, so that the frames overwritten afterwards belong to the same undo step.
  if (N > 0) pWnd->KeepInNextUndo(d, b + 1 + N - h);
  if (pWnd->Cut(-1, -1) != 0) {
    pWnd->KeepInNextUndo(0, 0);
    return crossfadeCutFailed;
  }
  if (N > 0 && !WriteFrames16(file, d, N, x.data())) return crossfadeCutFailed;
  return crossfadeCutDone;
}

BOOL PreviewCrossfadeCut(CWaveWnd* pWnd, int* pN)
{
  if (!pWnd || !pN || !pWnd->HasBlock()) return FALSE;
  const int a = pWnd->GetBlockStart(), b = pWnd->GetBlockEnd();
  const int nRate = pWnd->GetSampleRate();
  CWaveFile& file = pWnd->GetWaveFile();
  const int nLength = file.GetLength();
  const float T = GetChartHost().GetLocalPlayTime();
  const int nHalf = int(nRate * T / 2);
  const int dStart = std::max(0, a - nHalf);
  const int m = int(std::min<long long>((long long)nHalf + b, nLength - 1));
  if (m - dStart <= 0) return FALSE;
  const int N = std::max(0, *pN), h = N / 2, d = a - h;
  // The whole fade must lie inside the stretch to be played, so a fade too long for the play time
  // gives no preview.
  if (d < dStart || b + 1 + N - h > m) return FALSE;
  const int C = pWnd->IsStereo() ? 2 : 1;

  // The result of the cut over dStart .. m - 1, written straight into a temporary file.
  CWaveFile temp;
  if (!temp.OpenTemp()) return FALSE;
  CString strTemp = temp.GetName();
  temp.SetHeader(file.Header());
  std::vector<SHORT> before(size_t(d - dStart) * C), x(size_t(N) * C), y(size_t(N) * C),
    after(size_t(std::max(0, m - (b + 1 + N - h))) * C);
  ReadFrames16(file, dStart, d - dStart, before.data());
  ReadFrames16(file, d, N, x.data());
  ReadFrames16(file, b + 1 - h, N, y.data());
  BlendCrossfade(x.data(), y.data(), N, C);
  ReadFrames16(file, b + 1 + N - h, int(after.size() / C), after.data());
  int nAt = 0;
  BOOL bOk = WriteFrames16(temp, nAt, d - dStart, before.data());
  nAt += d - dStart;
  bOk = bOk && WriteFrames16(temp, nAt, N, x.data());
  nAt += N;
  bOk = bOk && WriteFrames16(temp, nAt, int(after.size() / C), after.data());
  // The file is completed and closed before the hidden window opens it by name; that window goes
  // out of scope before the file is removed.
  temp.FlushHeader();
  temp.Close();
  if (bOk) {
    // The hidden window plays the file with this window's channel view.
    CWaveWnd hidden(strTemp, nullptr);
    if (hidden.GetWaveFile().IsOpened()) {
      hidden.SetChannelView(pWnd->GetChannelView(), FALSE);
      hidden.Play(0, -1, strTemp, pWnd);
    }
  }
  ::remove(strTemp);
  return bOk;
}
