// The command line as CWinApp::ParseCommandLine reads it: the first argument that is not a switch
// ("-x") is a file to open; switches are shell commands, ignored.
#pragma once

#include "platform/afx/String.h"

class CCommandLineInfo {
 public:
  enum { FileNew, FileOpen };
  int m_nShellCommand = FileNew;
  CString m_strFileName;

  void Parse(int argc, char** argv);
};
