/*
 * Turns headerless sample files into WAV files and back by two routes: a block copy into a new
 * file, or a rename with the first 44 bytes overwritten. The menu handlers collect paths, ask
 * before replacing a file, then call RawToWave or WaveToRaw, which share CopyFrames, RenameChecked
 * and OverwriteStart. The layout lives in g_raw, a reference into the program-wide choices, so
 * rate, channels and bits must be settled there before RawToWave reads them. The fast route
 * consumes its input: after it succeeds, the samples exist only under the output name.
 */
#include "dialogs/conversions/RawWaveConversions.h"

#include "core/WaveFile.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/ProcessingChoices.h"
#include "dialogs/conversions/RawToWaveDlg.h"
#include "dialogs/conversions/WaveToRawDlg.h"
#include "platform/base/Files.h"
#include "shell/MainFrame.h"
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "ui/ProgressDlg.h"
#include "fileui/FileCopies.h"
#include "windows/FilePrompts.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// kHeaderBytes must match the size of CWaveHeader, because OverwriteStart copies that many bytes
// straight from the header object.
enum { kBlockFrames = 8192, kHeaderBytes = 44 };

// The RAW layout of the run.
RawLayout& g_raw = ProcessingChoices().raw;

// Writes the bytes over the start of the file; FALSE when that fails.
BOOL OverwriteStart(LPCSTR lpszPath, const void* pBytes)
{
  // Share mode 0 makes the open fail while another handle to the file is open, and OPEN_EXISTING
  // keeps a missing file from being created.
  HANDLE hFile = ::CreateFileA(lpszPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  DWORD dwWritten = 0;
  BOOL bDone = ::WriteFile(hFile, pBytes, kHeaderBytes, &dwWritten, nullptr) && dwWritten == kHeaderBytes;
  // CloseHandle stands first so that the handle is closed even after a failed write; a failed
  // close counts as a failure too.
  bDone = ::CloseHandle(hFile) && bDone;
  return bDone;
}

// Renames a file over a name the user agreed to replace; says so when that fails.
BOOL RenameChecked(LPCSTR lpszFrom, LPCSTR lpszTo)
{
  // MOVEFILE_COPY_ALLOWED lets the move cross volumes, where the system copies the file and then
  // deletes the source.
  if (::MoveFileExA(lpszFrom, lpszTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return TRUE;
  CString strText;
  strText.Format(LoadProgramString(0x7EC1), (LPCSTR)GetFileName(lpszFrom), (LPCSTR)GetFileName(lpszTo));
  ErrorBox(strText);
  return FALSE;
}

// The windows that show the file close first (their waiting messages are handled).
void CloseWindowsOn(LPCSTR lpszPath)
{
  if (CMainFrame* pFrame = GetMainFrame()) pFrame->CloseWindowsShowing(lpszPath);
}

// Frames of the input into the output in blocks with the progress dialog; a short write says so.
void CopyFrames(CWaveFile& input, CWaveFile& output, int nFrameSize, CWnd* pParent)
{
  const long long nTotal = input.GetLength();
  // One block in bytes: 16-bit stereo has 4-byte frames, so 8192 * 4 = 32768.
  std::vector<BYTE> buffer(size_t(kBlockFrames) * nFrameSize);
  CProgressDlg progress(pParent);
  long long nRemaining = nTotal;
  if (input.Seek(0, 0) >= 0) {
    while (nRemaining > 0) {
      int n = input.Read(buffer.data(), int(std::min<long long>(kBlockFrames, nRemaining)));
      // A read that yields nothing must end the loop, since nRemaining would never reach 0.
      if (n <= 0) break;
      if (output.Write(buffer.data(), n) != n) {
        ErrorBoxId(5017);
        break;
      }
      nRemaining -= n;
      // The loop runs only while nTotal is above 0, so the division is defined. With 20000 frames
      // the first block leaves 11808 and shows 8192 * 100 / 20000 = 40 percent. A true return
      // stops the copy and keeps what was written so far.
      if (progress.SetPercent(int((nTotal - nRemaining) * 100 / nTotal), TRUE)) break;
    }
  }
  progress.Close();
}

// nBytes counts sample bytes only; for the fast route the caller has already taken off the 44
// bytes that the header replaces.
void RawToWave(LPCSTR lpszInput, LPCSTR lpszOutput, long long nBytes, BOOL bFast)
{
  const WORD nChannels = WORD(g_raw.nChannelsIndex + 1);
  const WORD nBits = g_raw.nBitsIndex ? 16 : 8;
  // Bytes in one frame: 2 channels * 16 bits / 8 = 4, and 8-bit mono gives 1.
  const WORD nAlign = WORD(nChannels * nBits / 8);
  CWaveHeader header;
  CMainFrame* pFrame = GetMainFrame();
  if (bFast) {
    CloseWindowsOn(lpszOutput);
    BuildWaveHeader(header, nChannels, DWORD(g_raw.nRate), nAlign, nBits, DWORD(nBytes));
    // Renamed first, so that a refused rename leaves the RAW file untouched.
    if (!RenameChecked(lpszInput, lpszOutput)) return;
    if (!OverwriteStart(lpszOutput, &header)) {
      ErrorBoxId(5299);
      ::MoveFileA(lpszOutput, lpszInput);
      return;
    }
    if (pFrame) pFrame->ShowRunResult(lpszOutput, EChartKind::wave);
    return;
  }
  // Fewer than two whole frames convert nothing, and the output is not created.
  if (nBytes / nAlign < 2) return;
  CloseWindowsOn(lpszOutput);
  // The RAW file's length comes from its layout's data size.
  CWaveHeader layout;
  // Rounds down to whole frames: 1003 bytes at 4 a frame are 250 frames, so the layout declares
  // 1000.
  BuildWaveHeader(layout, nChannels, DWORD(g_raw.nRate), nAlign, nBits, DWORD(nBytes / nAlign * nAlign));
  // The output starts with a data size of 0, as the number of frames that will be copied is not
  // known yet.
  BuildWaveHeader(header, nChannels, DWORD(g_raw.nRate), nAlign, nBits, 0);
  CWaveFile input, output;
  if (!input.OpenAs(lpszInput, DISKFILE_MODE_READ, &layout)) return;
  input.SetConvert8Bit(FALSE);
  if (output.Open(lpszOutput, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE)) {
    output.SetConvert8Bit(FALSE);
    if (output.SetHeader(header)) CopyFrames(input, output, nAlign, pFrame);
    output.FlushHeader();
    output.Close();
  }
  input.Close();
  if (pFrame) pFrame->ShowRunResult(lpszOutput, EChartKind::wave);
}

// The fast route leaves the samples where they are and blanks the header, so the RAW file keeps
// the WAV file's size and begins with 44 zero bytes.
void WaveToRaw(CWaveWnd* pSource, LPCSTR lpszOutput, BOOL bFast)
{
  // The path is copied because closing the windows on this file can take pSource with it; the fast
  // route does not use pSource after that.
  const CString strInput = pSource->GetPathName();
  if (bFast) {
    CloseWindowsOn(strInput);
    if (!RenameChecked(strInput, lpszOutput)) return;
    static const BYTE kZeros[kHeaderBytes] = {};
    if (!OverwriteStart(lpszOutput, kZeros)) {
      ErrorBoxId(5299);
      ::MoveFileA(lpszOutput, strInput);
    }
    return;
  }
  CWaveFile& input = pSource->GetWaveFile();
  CStoredSamplesScope stored(&input);
  const CWaveHeader header = input.Header();
  if (input.GetLength() < 2) return;
  CloseWindowsOn(lpszOutput);
  CWaveFile output;
  if (!output.OpenAs(lpszOutput, DISKFILE_MODE_CREATE | DISKFILE_MODE_READWRITE, &header)) return;
  output.SetConvert8Bit(FALSE);
  CopyFrames(input, output, header.m_nBlockAlign, GetMainFrame());
  output.Close();
}

}  // namespace

void BuildWaveHeader(CWaveHeader& header, WORD nChannels, DWORD nSamplesPerSec, WORD nBlockAlign,
                     WORD nBitsPerSample, DWORD dwDataSize)
{
  header.SetChunkIds();
  // The RIFF size counts everything after the first 8 bytes of the file, hence 44 - 8 = 36 more
  // than the data: 1000 data bytes give 1036.
  header.m_dwRiffSize = dwDataSize + 36;
  header.m_dwFmtLength = 16;
  // Format tag 1 is uncompressed PCM, which goes with the 16-byte format chunk set above.
  header.m_wFormatTag = 1;
  header.m_nChannels = nChannels;
  header.m_nSamplesPerSec = nSamplesPerSec;
  header.m_nAvgBytesPerSec = nSamplesPerSec * nBlockAlign;
  header.m_nBlockAlign = nBlockAlign;
  header.m_wBitsPerSample = nBitsPerSample;
  header.m_dwDataSize = dwDataSize;
}

RawLayoutFault CheckRawLayout(LONGLONG nBytes, int nChannelsIndex, int nBitsIndex)
{
  // Layouts other than 8-bit mono have an even frame size. 1001 bytes fail here with offset 1000,
  // the mask clearing the lowest bit.
  if ((nBytes & 1) && (nChannelsIndex || nBitsIndex)) return {RawLayoutError::oddSize, nBytes & ~1LL};
  // 16-bit stereo needs a multiple of 4: 1002 bytes pass the test above and fail here with offset
  // 1000.
  if ((nBytes & 3) && nChannelsIndex && nBitsIndex) return {RawLayoutError::notFourSize, nBytes & ~3LL};
  return {};
}

RawLayoutFault ParseRawRate(LPCSTR lpszText, int& nRate)
{
  char* pEnd = nullptr;
  const long n = std::strtol(lpszText, &pEnd, 10);
  while (pEnd && *pEnd == ' ') ++pEnd;
  // pEnd is now past the digits and any spaces after them, so "441x" is refused with offset 3.
  if (pEnd == lpszText || *pEnd) return {RawLayoutError::badRate, pEnd - lpszText};
  // Text of spaces alone also ends here, with n = 0. nRate is still untouched at this point.
  if (n < 1 || n > 0x7FFFFFFF) return {RawLayoutError::badRate, 0};
  nRate = int(n);
  return {};
}

void ShowRawLayoutFault(const RawLayoutFault& fault, LPCSTR lpszInput)
{
  struct FaultMessage {
    RawLayoutError error;
    UINT nStringId;
    BOOL bNameInput;
  };
  // There is a row for each error except none, so a fault of none matches nothing and shows no
  // message.
  static const FaultMessage kMessages[] = {
    {RawLayoutError::badRate, 5338, FALSE},
    {RawLayoutError::oddSize, 5131, TRUE},
    {RawLayoutError::notFourSize, 5132, TRUE},
    {RawLayoutError::shorterThanHeader, 0x7EC2, FALSE},
  };
  for (const FaultMessage& m : kMessages) {
    if (m.error != fault.error) continue;
    if (!m.bNameInput) {
      ErrorBoxId(m.nStringId);
      return;
    }
    CString strText;
    strText.Format(LoadProgramString(m.nStringId), (LPCSTR)GetFileName(lpszInput));
    ErrorBox(strText);
    return;
  }
}

// ---------------------------------------------------------------- the commands

void CDialogCommands::OnFileRawToWav()
{
  CMainFrame* pFrame = GetMainFrame();
  if (!pFrame) return;
  char szPath[MAX_PATH] = "";
  // Asks again until the chosen name lacks the WAV extension. Cancelling returns before
  // strLastName is changed.
  for (;;) {
    std::strncpy(szPath, g_raw.strLastName, MAX_PATH - 1);
    if (!PromptForOpenFile(szPath, pFrame, LoadProgramString(5135), nullptr, "raw", nullptr,
                           "RAW files (*.RAW)|*.raw|", 1, 0))
      return;
    if (!HasWavExtension(szPath)) break;
    ErrorBoxId(5136);
  }
  const CString strInput = szPath;
  g_raw.strLastName = strInput;
  const BOOL bFast = pFrame->m_bFastConversion;
  long long nBytes = GetRawFileSize(strInput);
  if (bFast) {
    // The header takes the place of the first 44 bytes.
    if (nBytes < kHeaderBytes) {
      ShowRawLayoutFault({RawLayoutError::shorterThanHeader, nBytes}, strInput);
      return;
    }
    // A file of 1044 bytes leaves 1000 for samples; the dialog and RawToWave both get this reduced
    // count.
    nBytes -= kHeaderBytes;
  }
  CString strOutput = ChangeExtensionToWav(strInput);
  CRawToWaveDlg dialog(pFrame, strInput, strOutput, g_raw.nRate, g_raw.nChannelsIndex, g_raw.nBitsIndex,
                       nBytes);
  if (dialog.DoModal() != IDOK) return;
  if (pFrame->CheckOverwrite(strOutput, TRUE) != 0) return;
  RawToWave(strInput, strOutput, nBytes, bFast);
}

void CDialogCommands::OnFileWavToRaw()
{
  CMainFrame* pFrame = GetMainFrame();
  CWaveWnd* pSource = pFrame ? pFrame->GetSourceWnd() : nullptr;
  if (!pSource) {
    ErrorBoxId(5082);
    return;
  }
  pFrame->MDIActivate(pSource);
  const BOOL bFast = pFrame->m_bFastConversion;
  const CString strInput = pSource->GetPathName();
  // Read before the run, because the fast route closes the windows on the source file and the
  // answer is needed again afterwards.
  const BOOL bRegistered = pSource->HasInfo();
  if (bRegistered && bFast && QuestionBoxId(5304, 0) != IDYES) return;
  CString strOutput = ChangeExtension(strInput, ".RAW");
  CWaveToRawDlg dialog(pSource, strInput, strOutput, bFast);
  if (dialog.DoModal() != IDOK) return;
  // Both routes write to whatever bears the output name, so it must not be the source itself.
  if (SamePath(strInput, strOutput)) {
    ErrorBoxId(5184);
    return;
  }
  if (pFrame->CheckOverwrite(strOutput, TRUE) != 0) return;
  WaveToRaw(pSource, strOutput, bFast);
  if (bRegistered && bFast) {
    // The tree forgets the entry whose file is gone.
    CSoundFileManager tree;
    if (tree.Open(GetSfmPath(strInput)) == TreeOpenResult::Ok) {
      tree.Verify();
      tree.Close();
    }
  }
}
