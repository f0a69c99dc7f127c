/*
 * Scans the arguments in order and stops at the first file name, ignoring later ones.
 */
#include "platform/afxwin/CommandLineInfo.h"

void CCommandLineInfo::Parse(int argc, char** argv)
{
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!arg || !*arg || arg[0] == '-') continue;
    m_strFileName = arg;
    m_nShellCommand = FileOpen;
    return;
  }
}
