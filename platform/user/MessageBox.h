// Message boxes. MessageBoxA shows its box through the presenter that the window layer installs;
// until one is installed (and in programs without a screen) the text goes to stderr and the box
// answers with its default button. Tests answer boxes from a script and read what was shown.
#pragma once

#include "platform/base/WinStyles.h"
#include "platform/base/WinTypes.h"

#include <deque>
#include <string>
#include <vector>

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONMASK 0x000000F0L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
#define MessageBox MessageBoxA

// The id of the button that Enter chooses in a box of this type.
int OrvaMessageBoxDefaultButton(UINT uType);
// The answer of a box of this type that ends without a button chosen (the program quits): the one
// that changes nothing (Cancel, else No, else Abort, else OK).
int OrvaMessageBoxUnansweredButton(UINT uType);

// Shows a box and returns the id of the button chosen; installed by the window layer.
typedef int (*OrvaMessageBoxProc)(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
// Returns the presenter it replaces.
OrvaMessageBoxProc OrvaSetMessageBoxProc(OrvaMessageBoxProc pfnProc);

// While one lives, every box on any thread is recorded here instead of shown, and answered with
// the next queued answer (the box's default button when none is queued).
class COrvaMessageBoxScript {
 public:
  struct Box {
    HWND hWnd;
    std::string text;
    std::string caption;
    UINT type;
    int answer;
  };

  COrvaMessageBoxScript();
  ~COrvaMessageBoxScript();

  void Answer(int nId) { m_answers.push_back(nId); }
  const std::vector<Box>& Boxes() const { return m_boxes; }
  // The text of the last box, empty when none was shown.
  std::string LastText() const { return m_boxes.empty() ? std::string() : m_boxes.back().text; }

 private:
  friend int MessageBoxA(HWND, LPCSTR, LPCSTR, UINT);
  int Show(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

  std::deque<int> m_answers;
  std::vector<Box> m_boxes;
  COrvaMessageBoxScript* m_pPrevious;
};
