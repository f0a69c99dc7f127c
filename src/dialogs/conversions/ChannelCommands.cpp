// Toolbox > Mono/Stereo: Convert to Stereo and Convert to Mono of the source window's file.
#include "core/WaveFile.h"
#include "dialogs/conversions/ChannelConversion.h"
#include "dialogs/conversions/ConversionHistory.h"
#include "dialogs/conversions/ConversionRun.h"
#include "dialogs/DialogCommands.h"
#include "dialogs/conversions/MonoDlg.h"
#include "dialogs/conversions/StereoDlg.h"

namespace {
enum { kAlreadyStereoId = 5351, kAlreadyMonoId = 5352 };
}

// Builds the command with lambdas that RunConversionCommand calls later: first the refusal test,
// then the dialog, then the conversion.
void CDialogCommands::OnConvertToStereo()
{
  ConversionCommand command;
  command.isRefused = [](CWaveFile& source) { return source.Header().m_nChannels == 2; };
  command.nRefusedId = kAlreadyStereoId;
  command.makeDialog = [](CWaveWnd* pSource) { return std::make_unique<CStereoDlg>(pSource); };
  command.convert = [](CWaveFile& source, CWaveFile& destination, CWnd* pParent) {
    // The record is read when the conversion runs, after the dialog has been closed, not when the
    // command is built.
    const STEREORECORD r = RecordOf<STEREORECORD>(StereoDefaults());
    // -1, -1 selects the whole file, and the null call-back makes the loop show a progress dialog
    // on pParent.
    return ConvertToStereo(source, destination, r.nInversion, -1, -1, nullptr, pParent);
  };
  command.nKind = HISTORY_STEREO;
  command.defaults = StereoDefaults;
  RunConversionCommand(command);
}

void CDialogCommands::OnConvertToMono()
{
  ConversionCommand command;
  // Refuses every channel count other than 2, not only 1, since the mixing reads left and right
  // pairs.
  command.isRefused = [](CWaveFile& source) { return source.Header().m_nChannels != 2; };
  command.nRefusedId = kAlreadyMonoId;
  command.makeDialog = [](CWaveWnd* pSource) { return std::make_unique<CMonoDlg>(pSource); };
  command.convert = [](CWaveFile& source, CWaveFile& destination, CWnd* pParent) {
    const MONORECORD r = RecordOf<MONORECORD>(MonoDefaults());
    return ConvertToMono(source, destination, r.nBalance, r.bInvertLeft, r.bInvertRight, -1, -1, nullptr,
                         pParent);
  };
  command.nKind = HISTORY_MONO;
  // The function itself is stored, so the record is looked up when RunConversionCommand registers
  // the result.
  command.defaults = MonoDefaults;
  RunConversionCommand(command);
}
