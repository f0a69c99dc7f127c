// The program. Until the main frame exists, it opens an empty frame window.
#include "platform/afxwin/FrameWnd.h"
#include "platform/afxwin/WinApp.h"

#include <cstdio>

class CMainApp : public CWinApp {
 public:
  CMainApp() : CWinApp("OrvaPro 98") {}

  BOOL InitInstance() override
  {
    CFrameWnd* pFrame = new CFrameWnd;
    if (!pFrame->Create(nullptr, "OrvaPro 98"))
      return FALSE;
    m_pMainWnd = pFrame;
    pFrame->ActivateFrame(m_nCmdShow);
    pFrame->UpdateWindow();
    return TRUE;
  }
};

CMainApp theApp;

int main(int argc, char** argv)
{
  std::printf("OrvaPro 98: the platform layer and subsystems are being built; the main window is not "
              "available yet.\n");
  std::fflush(stdout);
  return AfxWinMain(argc, argv);
}
