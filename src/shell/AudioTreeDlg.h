// CAudioTreeDlg: File > Open audio tree (template 129): one line per file of an audio tree, indented
// under the file it was made from and joined by the program's tree glyphs, with buttons to play,
// inspect, open, delete and rate the selected file. The tree stays open while the dialog runs and
// every change is written at once. Minimising ends the dialog and has the next Open audio tree show
// the same tree again.
#pragma once

#include <string>
#include <vector>

#include "platform/afxwin/GdiObject.h"
#include "ui/OwnerDialog.h"

class CMainFrame;
class CSoundFileManager;

enum {
  IDD_AUDIO_TREE = 129,
  IDC_TREE_LIST = 1008,
  IDC_TREE_PLAY = 1009,
  IDC_TREE_INFO = 1010,
  IDC_TREE_OPEN = 1011,
  IDC_TREE_RATE = 1012,
  IDC_TREE_DELETE = 1017,
  TREE_LINE_STEP = 2,
  TREE_LINE_INDENT = 1
};

class CAudioTreeDlg : public COwnerDialog {
 public:
  CAudioTreeDlg(CMainFrame* pFrame, CSoundFileManager* pTree, LPCSTR lpszTreePath);
  ~CAudioTreeDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  virtual void OnSysCommand(UINT nID, LPARAM lParam);
  virtual void OnGetMinMaxInfo(MINMAXINFO* pInfo);
  virtual void OnPlay();
  virtual void OnOpen();
  virtual void OnInfo();
  virtual void OnRate();
  virtual void OnDelete();

  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT pDis);
  DECLARE_MESSAGE_MAP()

  // Builds the lines again and shows them, keeping the selected line.
  void FillList();
  // The entry of the selected line; -1 without a selection.
  int GetSelectedEntry() const;
  // The sound file of an entry as it is on disk (any case of its name), else as the tree names it.
  CString GetEntryFile(int nEntry) const;

  CMainFrame* m_pFrame;
  CSoundFileManager* m_pTree;
  CString m_strTreePath;
  CString m_strDrive;
  CString m_strFolder;
  CFont m_font;
  std::vector<std::string> m_lines;
  std::vector<int> m_entries;
  int m_nLines = 0;
  int m_cxWindow = 0;
  int m_cyWindow = 0;
};
