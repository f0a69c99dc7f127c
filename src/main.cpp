// The program: the application object and the entry point.
#include "dialogs/DialogCommands.h"
#include "filterbuilder/FilterBuilderCommands.h"
#include "shell/MainApp.h"
#include "tools/ToolCommands.h"

#include <cstdio>
#include <cstring>

// Holds the application object and starts it: main either prints the usage text or registers three
// command targets and enters the framework's main loop.
CMainApp theApp;

namespace {

const char kUsage[] =
  "Usage: orvapro [--help] [FILE]\n"
  "Restores and edits digitised sound recordings; a file named on the command line is opened.\n"
  "\n"
  "Environment:\n"
  "  ORVA_DISPLAY  sdl (default: a window on the X or Wayland display) or headless (no screen)\n"
  "  ORVA_AUDIO    sdl (default; null when no sound device opens), null, null:fast,\n"
  "                or file:[fast:]OUT.wav[,IN.wav] (plays into OUT.wav, records from IN.wav)\n"
  "  ORVA_HOME     the program folder for settings, presets and libraries\n"
  "                (default $XDG_DATA_HOME/orvapro, else ~/.local/share/orvapro)\n"
  "  TMPDIR        the folder for temporary files (default /tmp)\n";

}  // namespace

int main(int argc, char** argv)
{
  // Only the first argument is compared, so --help after a file name does not print the usage.
  // This exit comes before any command target is registered.
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The libraries above the shell reach the frame's menus through their command targets.
  theApp.AddCommandTarget(GetDialogCommands());
  theApp.AddCommandTarget(GetFilterBuilderCommands());
  theApp.AddCommandTarget(GetToolCommands());
  // Runs until the application ends, so the targets have to be registered beforehand; its result
  // becomes the exit code.
  return AfxWinMain(argc, argv);
}
