// The SDL2 library, loaded when a backend first calls into it: programs and
// tests that never open an SDL screen or sound device do not load it (nor the
// many libraries it depends on). The SDL_ functions the backends call are
// defined in SdlLibrary.cpp and forward to the loaded library; without it,
// SDL_InitSubSystem fails and SDL_GetError says why.
#pragma once

class CSdlLibrary {
 public:
  // The address of an SDL function, or null when the library or the
  // function is not there.
  static void* Symbol(const char* pszName);
  // Why the library could not be loaded (empty when it was).
  static const char* LoadError();

 private:
  static void* Handle();
};

struct SDL_Window;
// The socket of the X server connection of an SDL window, or -1 (another video driver).
int OrvaSdlX11ConnectionFd(SDL_Window* window);
