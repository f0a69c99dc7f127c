// The program: the application object and the entry point.
#include "shell/MainApp.h"

CMainApp theApp;

int main(int argc, char** argv)
{
  return AfxWinMain(argc, argv);
}
