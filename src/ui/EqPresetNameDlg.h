// CEqPresetNameDlg: the preset-name dialog that equalizer presets, colour schemes and the filter
// builder share: template 252 "Add preset", or 11062 "Rename preset" with the rename flag; edit 1091.
// It starts with the buffer's text (a rename shows the name it changes); OK takes at most 127
// characters back into the buffer and closes only when the text is not empty.
#pragma once

#include "ui/OwnerDialog.h"

class CEqPresetNameDlg : public COwnerDialog {
 public:
  enum { NAME_BUFFER_SIZE = 128 };
  // pszBuffer holds NAME_BUFFER_SIZE characters.
  CEqPresetNameDlg(char* pszBuffer, CWnd* pParent, BOOL bRename);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  char* m_pszBuffer;
};
