// Toolbox > Sample rate > CD format of the source window's file.
#include "core/WaveFile.h"
#include "dialogs/conversions/CDFormatConversion.h"
#include "dialogs/conversions/CDFormatDlg.h"
#include "dialogs/conversions/ConversionHistory.h"
#include "dialogs/conversions/ConversionRun.h"
#include "dialogs/DialogCommands.h"

namespace {
enum { kAlreadyCDFormatId = 5356 };
}

void CDialogCommands::OnCDFormat()
{
  ConversionCommand command;
  command.isRefused = [](CWaveFile& source) { return IsCDFormat(source.Header()) != FALSE; };
  command.nRefusedId = kAlreadyCDFormatId;
  command.makeDialog = [](CWaveWnd* pSource) { return std::make_unique<CCDFormatDlg>(pSource); };
  command.convert = [](CWaveFile& source, CWaveFile& destination, CWnd* pParent) {
    // The settings come from the program-wide record, not from the dialog, so the accepted values
    // have to be in it before this runs.
    const CDFORMATRECORD r = RecordOf<CDFORMATRECORD>(CDFormatDefaults());
    // The two -1 values select the whole source: ConvertToCDFormat turns them into frame 0 and the
    // source's length.
    return ConvertToCDFormat(source, destination, r.nQuality, r.nInversion, -1, -1, nullptr, pParent);
  };
  command.nKind = HISTORY_CD_FORMAT;
  command.defaults = CDFormatDefaults;
  RunConversionCommand(command);
}
