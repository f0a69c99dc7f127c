// The program: the application object and the entry point.
#include "dialogs/DialogCommands.h"
#include "filterbuilder/FilterBuilderCommands.h"
#include "shell/MainApp.h"
#include "tools/ToolCommands.h"

CMainApp theApp;

int main(int argc, char** argv)
{
  // The libraries above the shell reach the frame's menus through their command targets.
  theApp.AddCommandTarget(GetDialogCommands());
  theApp.AddCommandTarget(GetFilterBuilderCommands());
  theApp.AddCommandTarget(GetToolCommands());
  return AfxWinMain(argc, argv);
}
