/*
 * Forwards the engine's message ids and texts to the program's string table and message boxes.
 */
#include "restoration/DeHissMessages.h"

#include "ui/MessageBoxes.h"

CString DeHissLoadString(UINT nId)
{
  return LoadProgramString(nId);
}

void DeHissErrorBox(UINT nId)
{
  ErrorBoxId(nId);
}

void DeHissErrorText(const char* pszText)
{
  ErrorBox(pszText);
}

void DeHissInfoText(const char* pszText)
{
  InfoBox(pszText);
}
