/*
 * Shows a sound file's information record in a dialog and takes the edited texts back. The
 * constructor picks the template by IsRoot, and OnInitDialog and OnOkButton ask IsRoot again to
 * know which controls to fill or read, so the root flag must not change while the dialog is open.
 * The record is changed in memory when the OK button is pressed, and writing it to disk is left to
 * the caller.
 */
#include "filerecords/InfoDlg.h"

#include "platform/afx/File.h"
#include "filerecords/InfoFile.h"
#include "ui/MessageBoxes.h"
#include "ui/TimeTexts.h"

#include <memory>

namespace {

enum {
  IDC_INFO_NAME = 1038,
  IDC_INFO_FORMAT = 1000,
  IDC_INFO_SIZE = 1004,
  IDC_INFO_RATE = 1001,
  IDC_INFO_CHANNELS = 1002,
  IDC_INFO_BITS = 1003,
  IDC_INFO_PLAYTIME = 1005,
  IDC_INFO_SOUNDCARD = 106,
  IDC_INFO_RECSOURCE = 130,
  IDC_INFO_CONTENTS = 108,
  IDC_INFO_DATE = 121,
  IDC_INFO_SOURCE = 102,
  IDC_INFO_TOOL = 120,
  IDC_INFO_PARAMS = 123,
  IDC_INFO_COMMENTS = 107,
};

// The program string serves as the format, so it must hold a single conversion for a long.
CString Format1(UINT nId, long nValue)
{
  CString s;
  s.Format(LoadProgramString(nId), nValue);
  return s;
}

// The packed time has two decimal digits each for minutes, seconds and hundredths, with the hours
// in front: 1023456 is 1 hour, 2 minutes, 34 seconds, and the 56 hundredths are dropped. Anything
// below one second, zero included, shows as "1 sec".
CString PlayingTime(long p)
{
  long h = p / 1000000, m = (p % 1000000) / 10000, s = (p % 10000) / 100;
  CString text;
  if (h >= 1)
    text.Format("%2ld hrs  %2ld min  %2ld sec", h, m, s);
  else if (m >= 1)
    text.Format("%2ld min  %2ld sec", m, s);
  else if (s > 0)
    text.Format("%2ld sec", s);
  else
    text = "1 sec";
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CInfoDlg, COwnerDialog)
ON_COMMAND(IDC_INFO_OK, OnOkButton)
END_MESSAGE_MAP()

CInfoDlg::CInfoDlg(CWnd* pParent, CInfoFile* pInfo)
    : COwnerDialog(pInfo->IsRoot() ? IDD_INFO_ROOT : IDD_INFO_RESULT, pParent, TRUE, 0, nullptr),
      m_pInfo(pInfo)
{
}

BOOL CInfoDlg::OnInitDialog()
{
  COwnerDialog::OnInitDialog();
  SetHelpContext(m_pInfo->IsRoot() ? 20118 : 20119);
  const CInfoFile& info = *m_pInfo;
  CString strName = info.GetText(INFO_FILENAME);
  SetDlgItemText(IDC_INFO_NAME, strName);
  SetDlgItemText(IDC_INFO_FORMAT, "WAVE");
  CFileStatus status;
  BOOL bExists = !strName.IsEmpty() && CFile::GetStatus(strName, status);
  SetDlgItemText(IDC_INFO_SIZE, bExists ? Format1(5140, long(status.m_size)) : LoadProgramString(5141));
  // 44 bytes is the size of a plain PCM WAVE header, so such a file holds no samples; a fixed text
  // then replaces rate, channels and bits.
  if (bExists && status.m_size == 44) {
    for (int nId : {IDC_INFO_RATE, IDC_INFO_CHANNELS, IDC_INFO_BITS})
      SetDlgItemText(nId, LoadProgramString(5139));
  } else {
    SetDlgItemText(IDC_INFO_RATE, Format1(5142, info.GetI32(INFO_RATE)));
    SetDlgItemText(IDC_INFO_CHANNELS, LoadProgramString(info.GetI16(INFO_STEREO) ? 5143 : 5144));
    SetDlgItemText(IDC_INFO_BITS, Format1(5145, info.GetI16(INFO_BITS)));
  }
  SetDlgItemText(IDC_INFO_PLAYTIME, PlayingTime(info.GetI32(INFO_PLAYTIME)));
  SetDlgItemText(IDC_INFO_COMMENTS, info.GetText(INFO_COMMENTS));
  SetDlgItemText(IDC_INFO_SOUNDCARD, info.GetText(INFO_SOUNDCARD));
  SetDlgItemText(IDC_INFO_RECSOURCE, info.GetText(INFO_RECSOURCE));
  SetDlgItemText(IDC_INFO_CONTENTS, info.GetText(INFO_CONTENTS));
  auto dateTime = [&](int nDate, int nTime) {
    CString s;
    s.Format("%s, %s", (LPCSTR)FormatPackedDate(info.GetI32(nDate)),
             (LPCSTR)FormatPackedTime(info.GetI32(nTime), FALSE, FALSE));
    return s;
  };
  if (info.IsRoot()) {
    SetDlgItemText(IDC_INFO_DATE, dateTime(INFO_DATE, INFO_TIME));
    SetDlgItemText(IDC_INFO_SOURCE, LoadProgramString(5146));
    SetDlgItemText(IDC_INFO_TOOL, LoadProgramString(5288));
  } else {
    SetDlgItemText(IDC_INFO_DATE, dateTime(INFO_PROC_DATE, INFO_PROC_TIME));
    CString strSource;
    strSource.Format("%s (%s)", (LPCSTR)info.GetText(INFO_SOURCE),
                     info.GetI16(INFO_SOURCE_ROOT) ? "root" : "derivative");
    SetDlgItemText(IDC_INFO_SOURCE, strSource);
    // Process code 0 marks the legacy DeClick record, and Create answers it with a DeClick item,
    // so the name still fits.
    std::unique_ptr<CHistoryItem> pItem(CHistoryItem::Create(info.GetProcessType()));
    if (pItem) {
      // The blob goes in before the name is asked for, since a kind may choose its name from the
      // blob.
      pItem->Load(info.GetProcessBlob());
      SetDlgItemText(IDC_INFO_TOOL, pItem->GetName());
    }
    SetDlgItemText(IDC_INFO_PARAMS, info.DescribeProcessing());
  }
  // The comments are shown from their start.
  SendDlgItemMessage(IDC_INFO_COMMENTS, EM_SETSEL, 0, 0);
  SendDlgItemMessage(IDC_INFO_COMMENTS, EM_SCROLLCARET, 0, 0);
  return TRUE;
}

// The texts are cut to what is kept: 1023 characters fill the comments field and 31 the sound card
// and source fields, each leaving room for the terminator.
void CInfoDlg::OnOkButton()
{
  auto text = [&](int nId, int nMax) {
    CString s;
    GetDlgItemText(nId, s);
    return s.Left(nMax);
  };
  m_pInfo->SetText(INFO_COMMENTS, text(IDC_INFO_COMMENTS, 1023));
  // For a result the recording texts stay as they are in the record.
  if (m_pInfo->IsRoot()) {
    m_pInfo->SetText(INFO_RECSOURCE, text(IDC_INFO_RECSOURCE, 31));
    m_pInfo->SetText(INFO_SOUNDCARD, text(IDC_INFO_SOUNDCARD, 31));
    m_pInfo->SetText(INFO_CONTENTS, text(IDC_INFO_CONTENTS, 63));
  }
  EndDialog(IDOK);
}
