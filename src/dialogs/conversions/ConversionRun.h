// The frame's side of the conversions of a whole file (stereo, mono, CD format): the source and
// destination prepared, a source already in the target form refused, the dialog, the conversion into
// the destination, then the result's history record, window and destination mark. Only a complete
// conversion is registered.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/WinTypes.h"

class CHistoryItem;
class CProcessDlg;
class CWaveFile;
class CWaveWnd;
class CWnd;

struct ConversionCommand {
  // TRUE when the source needs no conversion (shown with nRefusedId).
  std::function<bool(CWaveFile& source)> isRefused;
  UINT nRefusedId;
  std::function<std::unique_ptr<CProcessDlg>(CWaveWnd* pSource)> makeDialog;
  // The conversion of the whole file with the program-wide record: 0 done, 1 cancelled, other failed.
  std::function<int(CWaveFile& source, CWaveFile& destination, CWnd* pParent)> convert;
  int nKind;
  CHistoryItem& (*defaults)();
};

void RunConversionCommand(const ConversionCommand& command);
