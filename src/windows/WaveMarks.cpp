// The processing marks of a wave window: the source and destination toggles, the keys S and D, the
// conversion of a RAW file that is to be marked, and the audio-tree form of the window's name.
#include "filerecords/InfoFile.h"
#include "filerecords/SoundFileManager.h"
#include "platform/user/MessageBox.h"
#include "ui/MessageBoxes.h"
#include "ui/PathNames.h"
#include "windows/SaveNameChecks.h"
#include "windows/WaveWnd.h"

namespace {
const RECT kSourceToggleRect = {2, 2, 20, 20};
const RECT kDestinationToggleRect = {27, 2, 45, 20};
}  // namespace

void CWaveWnd::CreateToggles()
{
  if (!m_sourceToggle.m_hWnd)
    m_sourceToggle.SetBitmaps(this, 112, 113, IDC_SOURCE_TOGGLE, &kSourceToggleRect);
  if (!m_destinationToggle.m_hWnd)
    m_destinationToggle.SetBitmaps(this, 115, 114, IDC_DESTINATION_TOGGLE, &kDestinationToggleRect);
  m_sourceToggle.SetCheck(m_bSource);
  m_destinationToggle.SetCheck(m_bDestination);
  for (CBitmapToggle* pToggle : {&m_sourceToggle, &m_destinationToggle})
    if (pToggle->m_hWnd) pToggle->ShowWindow(SW_SHOWNA);
  m_sourceToggle.EnableToggle(!m_bSource);
  m_destinationToggle.EnableToggle(!m_bSource && m_bNamed);
}

void CWaveWnd::SetSource(BOOL bSource)
{
  bSource = bSource != FALSE;
  // A window is never both: becoming (or staying) anything else than the destination clears that mark.
  if (m_bDestination) SetDestination(FALSE);
  if (m_bDestination && bSource) {
    m_sourceToggle.SetCheck(m_bSource);
    return;
  }
  if (bSource && !m_bSource && m_bRaw) {
    if (QuestionBoxId(5158, 0) != IDYES || !ConvertToWave()) {
      m_sourceToggle.SetCheck(m_bSource);
      return;
    }
  }
  BOOL bChanged = m_bSource != bSource;
  m_bSource = bSource;
  m_sourceToggle.EnableToggle(!bSource);
  m_destinationToggle.EnableToggle(!bSource);
  UpdateTitle();
  // The new source comes to the front of the other charts without taking the focus.
  if (bChanged && bSource && m_hWnd)
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  m_sourceToggle.SetCheck(m_bSource);
}

void CWaveWnd::SetDestination(BOOL bDestination)
{
  if (m_bQuietClose) return;
  bDestination = bDestination != FALSE;
  if (m_bSource && bDestination) {
    m_destinationToggle.SetCheck(m_bDestination);
    return;
  }
  if (bDestination && !m_bDestination && m_bRaw) {
    if (QuestionBoxId(5158, 0) == IDYES && ConvertToWave()) {
      m_bDestination = TRUE;
      UpdateTitle();
    }
    m_destinationToggle.SetCheck(m_bDestination);
    return;
  }
  if (bDestination && !m_bDestination && m_bRegistered) {
    CInfoFile info;
    if (ReadInfo(info) && info.IsRoot() && QuestionBoxId(5159, 0) != IDYES) {
      m_destinationToggle.SetCheck(m_bDestination);
      return;
    }
  }
  m_bDestination = bDestination;
  UpdateTitle();
  m_destinationToggle.SetCheck(m_bDestination);
}

void CWaveWnd::OnToggleSource()
{
  GetChartHost().MarkSource(this);
  m_sourceToggle.SetCheck(m_bSource);
  if (!m_bSource) ::MessageBeep(MB_ICONEXCLAMATION);
}

void CWaveWnd::OnToggleDestination()
{
  BOOL bWas = m_bDestination;
  if (!m_bSource) {
    if (m_bDestination)
      SetDestination(FALSE);
    else
      GetChartHost().MarkDestination(this);
  }
  m_destinationToggle.SetCheck(m_bDestination);
  if (m_bDestination == bWas) ::MessageBeep(MB_ICONEXCLAMATION);
}

BOOL CWaveWnd::ConvertToWave()
{
  if (m_bRegistered) {
    CInfoFile info;
    BOOL bInfo = ReadInfo(info);
    CString strNew = MakeTreeFileName(TRUE);
    if (!strNew.IsEmpty() && SaveAs(strNew) && bInfo) {
      info.SetI32(522, 0);
      info.SetText(INFO_FILENAME, m_strPath);
      if (!EndsWithRaw(m_strPath)) {
        info.Write(GetInfoFileName());
        m_bHasInfo = m_bRegistered = HasInfo();
      }
    }
  } else {
    // File > Save as, where the user chooses the name.
    SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
  }
  return !EndsWithRaw(m_strPath);
}

CString CWaveWnd::MakeTreeFileName(BOOL bFromTree)
{
  // From the tree: its first free entry (a full tree says so and gives no name).
  if (bFromTree) return MakeResultFileName(m_strPath, TRUE);
  // The stem: six characters, a '.' and what follows it as '_'.
  CString strName = GetFileNameWithExt(m_strPath);
  CString strStem = strName.Left(6);
  int nDot = strStem.Find('.');
  if (nDot >= 0) strStem = strStem.Left(nDot);
  while (strStem.GetLength() < 6) strStem += '_';
  return GetFolder(m_strPath, TRUE) + strStem + "00.WAV";
}
