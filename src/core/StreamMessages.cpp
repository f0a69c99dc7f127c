/*
 * Passes the processing chain's error texts and multimedia error codes on to the program's message
 * boxes.
 */
#include "core/StreamMessages.h"

#include "ui/MessageBoxes.h"

void StreamErrorBox(LPCSTR lpszText)
{
  ErrorBox(lpszText);
}

void StreamMciErrorBox(UINT nError)
{
  MciErrorBox(nError);
}
