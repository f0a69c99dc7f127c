/*
 * Answers a key press with one text about the active chart. A key goes from OnKeyDown to
 * BuildReport, which finds the chart, lets MakeReport compose the text, puts it in the control and
 * stores the key program-wide. OnInitDialog takes the same path with the stored key. MakeReport
 * reads the chart afresh on each call, so a text shows the state at the key press and does not
 * follow later changes.
 */
#include "shell/OrvaEyeDlg.h"

#include "resources/resource.h"
#include "shell/MainFrame.h"
#include "filerecords/InfoFile.h"
#include "ui/MessageBoxes.h"
#include "ui/RememberedChoices.h"
#include "ui/TimeTexts.h"
#include "windows/WaveWnd.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

// The relative position of the cursor in percent; 0 for an empty file.
long RelativePosition(int nCursor, int nLength)
{
  if (nLength <= 0) return 0;
  // The cursor counts from 0, so 1 is added to let the last sample give 100: cursor 999 of 1000
  // gives 1000 * 100 / 1000 = 100, cursor 0 gives 0. The product is formed in 64 bits because it
  // would overflow an int in long files.
  return long((LONGLONG(nCursor) + 1) * 100 / nLength);
}

// The cursor's sample values (left, right); FALSE when there is no sample to read.
BOOL ReadCursorValues(CWaveWnd* pWave, int nValues[2])
{
  CWaveFile& file = pWave->GetWaveFile();
  int nCursor = pWave->GetCursor();
  if (nCursor < 0 || nCursor >= file.GetLength()) return FALSE;
  const CWaveHeader& header = file.Header();
  // nValues has room for two channels, so the loop below must not go past two.
  int nChannels = std::clamp(int(header.m_nChannels), 1, 2);
  BYTE frame[8] = {};
  CStoredSamplesScope stored(&file);
  int nSaved = file.GetPosition();
  BOOL bRead = file.Seek(nCursor, 0) >= 0 && file.Read(frame, 1) == 1;
  // The old position is put back whether or not the read succeeded, so a report does not move the
  // file for its other users.
  file.Seek(nSaved, 0);
  if (!bRead) return FALSE;
  for (int c = 0; c < nChannels; ++c) {
    // 8-bit samples are unsigned with silence at 128, so a byte of 0 gives -128 and 255 gives 127.
    // 16-bit samples are signed with the low byte first: the bytes FE FF give -2.
    if (header.m_wBitsPerSample == 8)
      nValues[c] = int(frame[c]) - 128;
    else
      nValues[c] = int(int16_t(frame[c * 2] | (frame[c * 2 + 1] << 8)));
  }
  return TRUE;
}

// The text nID must take a long and then a string, in that order, as the arguments are not checked
// against it.
CString Format1(UINT nID, long n, LPCSTR lpsz)
{
  CString s;
  s.Format(LoadProgramString(nID), n, lpsz);
  return s;
}

}  // namespace

// A reference into the remembered choices, so that an assignment to s_nLastKey changes the stored
// choice itself.
UINT& COrvaEyeDlg::s_nLastKey = RememberedChoices().nLastOrvaEyeKey;

BEGIN_MESSAGE_MAP(COrvaEyeDlg, COwnerDialog)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

COrvaEyeDlg::COrvaEyeDlg(CMainFrame* pFrame)
    : COwnerDialog(IDD_ORVA_EYE, pFrame, TRUE, 1, nullptr), m_pFrame(pFrame)
{
  SetHelpContext(20157);
}

BOOL COrvaEyeDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  BuildReport(s_nLastKey);
  // The dialog itself keeps the focus, so that every key reaches it.
  SetFocus();
  // FALSE tells Windows that the focus has been set; TRUE would let it move the focus to a
  // control.
  return FALSE;
}

void COrvaEyeDlg::OnKeyDown(UINT nChar, UINT, UINT)
{
  BuildReport(nChar);
  Default();
}

void COrvaEyeDlg::BuildReport(UINT nKey)
{
  // The cast also gives NULL when the active child is not a chart, and MakeReport then answers
  // with text 5315.
  CChartWnd* pSubject = m_pFrame ? dynamic_cast<CChartWnd*>(m_pFrame->MDIGetActive()) : nullptr;
  m_strReport = MakeReport(pSubject, nKey, m_pFrame);
  SetDlgItemText(IDC_ORVA_EYE_TEXT, m_strReport);
  // The mask keeps the value within 0 to 255, the range std::toupper accepts besides EOF. The key
  // is stored even when there was no chart to report on.
  s_nLastKey = UINT(std::toupper(int(nKey & 0xFF)));
}

CString COrvaEyeDlg::MakeReport(CChartWnd* pSubject, UINT nKey, CMainFrame* pFrame)
{
  // Converted here as well, since this static method can be called without BuildReport: 'c' and
  // 'C' give the same report.
  nKey = UINT(std::toupper(int(nKey & 0xFF)));
  if (!pSubject) return LoadProgramString(5315);
  // NULL for any chart that is not a wave window; the keys that need samples or a wave header then
  // answer with strBinary.
  auto* pWave = pSubject->GetKind() == 'W' ? dynamic_cast<CWaveWnd*>(pSubject) : nullptr;
  int nRate = pSubject->GetSampleRate();
  int nCursor = pSubject->GetCursor();
  int nLength = pSubject->GetLength();
  BOOL bBlock = pSubject->HasBlock();
  int nFirst = pSubject->GetBlockStart(), nLast = pSubject->GetBlockEnd();
  auto time = [nRate](int n) { return FormatSampleTime(n, nRate); };
  CString s, strNoBlock = LoadProgramString(5325), strBinary = LoadProgramString(5318);
  switch (nKey) {
    case '1':
      s.Format("%d", nCursor);
      return s;
    case '2':
      return time(nCursor);
    case '3':
      s.Format("%ld %%", RelativePosition(nCursor, nLength));
      return s;
    case '4': {
      if (!pWave) return strBinary;
      int v[2] = {0, 0};
      // A cursor outside the samples or a failed read gives a message instead of the zeros in v.
      if (!ReadCursorValues(pWave, v)) return LoadProgramString(IDS_EYE_NO_SAMPLES);
      if (pWave->IsStereo())
        s.Format("%d, %d", v[0], v[1]);
      else
        s.Format("%d", v[0]);
      return s;
    }
    case '5':
      s.Format("%d", pSubject->GetResolution());
      return s;
    case '6':
    case '8':
      if (!bBlock) return strNoBlock;
      s.Format("%d", nKey == '6' ? nFirst : nLast);
      return s;
    case '7':
    case '9':
      return bBlock ? time(nKey == '7' ? nFirst : nLast) : strNoBlock;
    case 'A':
      s = LoadProgramString(5333);
      // Without a frame the heading stands alone.
      if (pFrame)
        for (const CString& path : pFrame->m_openFiles) s += path + "\r\n";
      return s;
    case 'B':
    case 'E':
      if (!bBlock) return strNoBlock;
      // One branch serves both ends of the block: 'B' takes the start with text 5324, 'E' the end
      // with text 5326.
      return Format1(nKey == 'B' ? 5324 : 5326, nKey == 'B' ? nFirst : nLast,
                     time(nKey == 'B' ? nFirst : nLast));
    case 'C': {
      long nRelative = RelativePosition(nCursor, nLength);
      if (!pWave) {
        // The casts are needed because a CString object must not go through a variable argument
        // list. The temporary from time() lives until the call ends.
        s.Format(LoadProgramString(5316), long(nCursor), (LPCSTR)time(nCursor), nRelative);
        return s;
      }
      int v[2] = {0, 0};
      // Position and time are still reported when the sample cannot be read; the message follows
      // on a line of its own.
      if (!ReadCursorValues(pWave, v)) {
        s.Format(LoadProgramString(5316), long(nCursor), (LPCSTR)time(nCursor), nRelative);
        return s + "\r\n" + LoadProgramString(IDS_EYE_NO_SAMPLES);
      }
      if (pWave->IsStereo())
        s.Format(LoadProgramString(5332), long(nCursor), (LPCSTR)time(nCursor), nRelative, v[0], v[1]);
      else
        s.Format(LoadProgramString(5331), long(nCursor), (LPCSTR)time(nCursor), nRelative, v[0]);
      return s;
    }
    case 'D':
      if (!pWave) return strBinary;
      s.Format(LoadProgramString(5323), (LPCSTR)LoadProgramString(pWave->IsDestination() ? 5321 : 5322));
      return s;
    case 'L':
      return Format1(5314, nLength, time(nLength));
    case 'P': {
      if (!pWave) return strBinary;
      // The order matters: an unregistered file is answered first, then a root file, and only the
      // rest get the processing text. HasInfo is asked before ReadInfo.
      if (!pWave->IsRegistered()) return LoadProgramString(5328);
      CInfoFile info;
      if (pWave->HasInfo() && pWave->ReadInfo(info) && info.IsRoot()) return LoadProgramString(5329);
      s.Format(LoadProgramString(5327), (LPCSTR)GetProcessingText(pWave));
      return s;
    }
    case 'R':
      s.Format(LoadProgramString(5317), long(pSubject->GetResolution()));
      return s;
    case 'S':
      if (!pWave) return strBinary;
      s.Format(LoadProgramString(5320), (LPCSTR)LoadProgramString(pWave->IsSource() ? 5321 : 5322));
      return s;
    case 'T': {
      if (!pWave) return strBinary;
      const CWaveHeader& header = pWave->GetWaveFile().Header();
      s.Format(LoadProgramString(5319), (LPCSTR)LoadProgramString(header.m_nChannels == 1 ? 5144 : 5143),
               long(header.m_nSamplesPerSec), long(header.m_wBitsPerSample));
      return s;
    }
    // Any key without a case above, 'F' among them, gives the kind of window and its path.
    default:
      s.Format(LoadProgramString(5313), (LPCSTR)LoadProgramString(pWave ? 5311 : 5312),
               (LPCSTR)pSubject->GetPathName());
      return s;
  }
}

CString GetProcessingText(CWaveWnd* pWnd)
{
  CString s;
  CInfoFile info;
  if (!pWnd || !pWnd->HasInfo() || !pWnd->ReadInfo(info)) return s;
  // Create can give NULL, in which case the process part is left out and the local kinds are still
  // listed. The pointer owns the item.
  std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(info.GetProcessType()));
  if (pItem) {
    CString strDescription;
    pItem->Load(info.GetProcessBlob());
    pItem->Describe(strDescription);
    s = LoadProgramString(5330) + pItem->GetName() + "\r\n" + strDescription;
  }
  // The count comes from the file's information, so it is limited to the INFO_MAX_LOCAL_KINDS
  // entries before it drives the loop.
  int nKinds = std::min(info.GetLocalKindCount(), int(INFO_MAX_LOCAL_KINDS));
  if (nKinds > 0) {
    if (!s.IsEmpty()) s += "\r\n";
    s += LoadProgramString(5292);
    for (int i = 0; i < nKinds; ++i) {
      std::unique_ptr<CHistoryItem> pKind(CHistoryItem::Create(info.GetLocalKind(i)));
      if (i) s += ", ";
      if (pKind) s += pKind->GetName();
    }
    s += ".";
  }
  return s;
}
