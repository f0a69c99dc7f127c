#include "restoration/DeHissMessages.h"

#include "platform/user/MessageBox.h"

namespace {

struct MessageText {
  UINT nId;
  const char* pszText;
};

const MessageText g_texts[] = {
  {IDS_DEHISS_DISK_FULL, "Disk full."},
  {IDS_DEHISS_STEREO, "stereo"},
  {IDS_DEHISS_MONO, "mono"},
  {IDS_NOISEPRINT_BLOCK_TOO_SMALL,
   "The selected block is too small - it should contain at least 2048 samples."},
  {IDS_DEHISS_NO_PARENT_WINDOW, "Choose the parent window for this function !"},
  {IDS_DEHISS_RESULT_OPEN_FAILED, "Error while opening the result file."},
  {IDS_NOISEPRINT_MARK_BLOCK, "Mark the block before processing !"},
  {IDS_NOISEPRINT_NAME_EXISTS, "The NoisePrint with this name already exists."},
  {IDS_NOISEPRINT_ANONYMOUS, "Anonymous"},
  {IDS_NOISEPRINT_NONE, "none"},
  {IDS_NOISEPRINT_INVALID_NAME, "Invalid name."},
  {IDS_DEHISS_OUT_OF_MEMORY, "Out of memory."},
  {IDS_DEHISS_RIGHT_TOO_SHORT, "There is too little material on the right hand side of the block."},
  {IDS_DEHISS_LEFT_TOO_SHORT, "There is too little material on the left hand side of the block."},
  {IDS_NOISEPRINT_EXPORTED, "Noiseprint exported successfuly."},
  {IDS_NOISEPRINT_NOT_A_PRINT, "This is not a ORVA noiseprint file."},
  {IDS_NOISEPRINT_DEFAULT, "Default"},
  {IDS_NOISEPRINT_READ_FAILED, "The noiseprint file is damaged or incomplete; nothing was loaded."},
  {IDS_NOISEPRINT_WRITE_FAILED, "The noiseprint could not be written completely."},
  {IDS_NOISEPRINT_LIBRARY_DAMAGED,
   "The noiseprint library is damaged; only the noiseprints before the damage were loaded."},
  {IDS_NOISEPRINT_NAME_TOO_LONG, "The name is too long: a noiseprint name holds at most 31 characters."},
  {IDS_NOISEPRINT_NO_CURVES, "The current noiseprint has no curves for this recording."},
};

const char* const g_pszCaption = "OrvaPro 98";

}  // namespace

CString DeHissLoadString(UINT nId)
{
  char buffer[512];
  if (nId < 0x7E00 && LoadString(nullptr, nId, buffer, int(sizeof buffer)) > 0) return CString(buffer);
  for (const MessageText& t : g_texts)
    if (t.nId == nId) return CString(t.pszText);
  return CString();
}

void DeHissErrorBox(UINT nId)
{
  DeHissErrorText(DeHissLoadString(nId));
}

void DeHissErrorText(const char* pszText)
{
  MessageBoxA(nullptr, pszText, g_pszCaption, MB_OK | MB_ICONSTOP);
}

void DeHissInfoText(const char* pszText)
{
  MessageBoxA(nullptr, pszText, g_pszCaption, MB_OK | MB_ICONINFORMATION);
}
