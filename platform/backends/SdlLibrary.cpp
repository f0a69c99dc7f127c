/*
 * Defines the SDL_ functions that the backends call, each passing its arguments on to the function
 * of the same name in an SDL2 library opened at run time. A forwarder's first call asks
 * CSdlLibrary::Symbol for the address, and Symbol goes through Handle, which opens the library on
 * first use. The handle and the addresses are then kept for the life of the process, so a failed
 * load is not tried again. OrvaSdlX11ConnectionFd is built on these forwarders and not on a direct
 * link to SDL.
 */
#include "platform/backends/SdlLibrary.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <string>

namespace {

const char kLibraryName[] = "libSDL2-2.0.so.0";

// A function's static and not a global, so that the string exists even when a static initializer
// elsewhere is the first to need SDL.
std::string& LoadErrorText()
{
  static std::string s;
  return s;
}

}  // namespace

// The static's initializer runs once, and C++ makes other threads wait for it, so the load and the
// writing of the error text need no lock. The library is not closed again: the forwarders keep raw
// addresses into it.
void* CSdlLibrary::Handle()
{
  static void* const pHandle = [] {
    // RTLD_NOW resolves the library's symbols here, so an incomplete installation shows as a load
    // error and not as a crash in a later call. RTLD_LOCAL keeps its names out of the global
    // scope; they are reached through dlsym.
    void* p = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!p) {
      const char* pszWhy = dlerror();
      // The text is copied because the next dl call may overwrite what dlerror returned.
      LoadErrorText() =
        std::string("the SDL2 library could not be loaded: ") + (pszWhy ? pszWhy : kLibraryName);
    }
    return p;
  }();
  return pHandle;
}

void* CSdlLibrary::Symbol(const char* pszName)
{
  void* pHandle = Handle();
  // The test for null matters: glibc's dlsym takes a null handle as the default scope, where it
  // could find this program's own forwarder of that name, which would then call itself without
  // end.
  return pHandle ? dlsym(pHandle, pszName) : nullptr;
}

// Calls Handle first so that the reason is there even if nothing has tried to load SDL yet. The
// pointer stays valid, as the text is written only during that one load.
const char* CSdlLibrary::LoadError()
{
  Handle();
  return LoadErrorText().c_str();
}

// Each function looks its address up once; without the library, calls return
// the failure value that SDL itself returns.
#define ORVA_SDL_FORWARD(name, fallback, ...)                                            \
  static const auto pfn = reinterpret_cast<decltype(&name)>(CSdlLibrary::Symbol(#name)); \
  return pfn ? pfn(__VA_ARGS__) : fallback
// With no result to give back, a missing function is passed over in silence. Like the macro above,
// this declares a static, so each function body can hold it once.
#define ORVA_SDL_FORWARD_VOID(name, ...)                                                 \
  static const auto pfn = reinterpret_cast<decltype(&name)>(CSdlLibrary::Symbol(#name)); \
  if (pfn) pfn(__VA_ARGS__)

extern "C" {

int SDL_InitSubSystem(Uint32 flags)
{
  // The pointer type comes from SDL.h's own declaration through decltype, so a forwarder cannot
  // disagree with the header. A negative result is SDL's sign of failure and sends callers to
  // SDL_GetError.
  ORVA_SDL_FORWARD(SDL_InitSubSystem, -1, flags);
}
void SDL_QuitSubSystem(Uint32 flags)
{
  ORVA_SDL_FORWARD_VOID(SDL_QuitSubSystem, flags);
}
const char* SDL_GetError(void)
{
  // The fallback is evaluated only when the address is null. Its text is empty if the library
  // loaded but lacks this one function.
  ORVA_SDL_FORWARD(SDL_GetError, CSdlLibrary::LoadError());
}
void SDL_free(void* mem)
{
  ORVA_SDL_FORWARD_VOID(SDL_free, mem);
}

// Sound.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes)
{
  // SDL does not give out 0 as a device id, so 0 means that the device did not open.
  ORVA_SDL_FORWARD(SDL_OpenAudioDevice, 0, device, iscapture, desired, obtained, allowed_changes);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev)
{
  ORVA_SDL_FORWARD_VOID(SDL_CloseAudioDevice, dev);
}
void SDL_LockAudioDevice(SDL_AudioDeviceID dev)
{
  ORVA_SDL_FORWARD_VOID(SDL_LockAudioDevice, dev);
}
void SDL_UnlockAudioDevice(SDL_AudioDeviceID dev)
{
  ORVA_SDL_FORWARD_VOID(SDL_UnlockAudioDevice, dev);
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on)
{
  ORVA_SDL_FORWARD_VOID(SDL_PauseAudioDevice, dev, pause_on);
}
int SDL_GetNumAudioDevices(int iscapture)
{
  ORVA_SDL_FORWARD(SDL_GetNumAudioDevices, -1, iscapture);
}
const char* SDL_GetAudioDeviceName(int index, int iscapture)
{
  ORVA_SDL_FORWARD(SDL_GetAudioDeviceName, nullptr, index, iscapture);
}

// Screen, mouse and keyboard.
const char* SDL_GetCurrentVideoDriver(void)
{
  ORVA_SDL_FORWARD(SDL_GetCurrentVideoDriver, nullptr);
}
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
  ORVA_SDL_FORWARD(SDL_CreateWindow, nullptr, title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window)
{
  ORVA_SDL_FORWARD_VOID(SDL_DestroyWindow, window);
}
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags)
{
  ORVA_SDL_FORWARD(SDL_CreateRenderer, nullptr, window, index, flags);
}
void SDL_DestroyRenderer(SDL_Renderer* renderer)
{
  ORVA_SDL_FORWARD_VOID(SDL_DestroyRenderer, renderer);
}
SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h)
{
  ORVA_SDL_FORWARD(SDL_CreateTexture, nullptr, renderer, format, access, w, h);
}
void SDL_DestroyTexture(SDL_Texture* texture)
{
  ORVA_SDL_FORWARD_VOID(SDL_DestroyTexture, texture);
}
int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
  ORVA_SDL_FORWARD(SDL_UpdateTexture, -1, texture, rect, pixels, pitch);
}
int SDL_RenderClear(SDL_Renderer* renderer)
{
  ORVA_SDL_FORWARD(SDL_RenderClear, -1, renderer);
}
int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                   const SDL_Rect* dstrect)
{
  ORVA_SDL_FORWARD(SDL_RenderCopy, -1, renderer, texture, srcrect, dstrect);
}
void SDL_RenderPresent(SDL_Renderer* renderer)
{
  ORVA_SDL_FORWARD_VOID(SDL_RenderPresent, renderer);
}
int SDL_PollEvent(SDL_Event* event)
{
  // 0 means an empty queue, so a loop that drains events ends at once without the library.
  ORVA_SDL_FORWARD(SDL_PollEvent, 0, event);
}
void SDL_PumpEvents(void)
{
  ORVA_SDL_FORWARD_VOID(SDL_PumpEvents);
}
SDL_bool SDL_HasEvents(Uint32 minType, Uint32 maxType)
{
  ORVA_SDL_FORWARD(SDL_HasEvents, SDL_FALSE, minType, maxType);
}
int SDL_GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info)
{
  ORVA_SDL_FORWARD(SDL_GetRendererInfo, -1, renderer, info);
}
void* SDL_GL_GetProcAddress(const char* proc)
{
  ORVA_SDL_FORWARD(SDL_GL_GetProcAddress, nullptr, proc);
}
SDL_bool SDL_SetHint(const char* name, const char* value)
{
  ORVA_SDL_FORWARD(SDL_SetHint, SDL_FALSE, name, value);
}
SDL_Surface* SDL_GetWindowSurface(SDL_Window* window)
{
  ORVA_SDL_FORWARD(SDL_GetWindowSurface, nullptr, window);
}
int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects)
{
  ORVA_SDL_FORWARD(SDL_UpdateWindowSurfaceRects, -1, window, rects, numrects);
}
SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info)
{
  ORVA_SDL_FORWARD(SDL_GetWindowWMInfo, SDL_FALSE, window, info);
}
Uint8 SDL_EventState(Uint32 type, int state)
{
  ORVA_SDL_FORWARD(SDL_EventState, 0, type, state);
}
void SDL_StartTextInput(void)
{
  ORVA_SDL_FORWARD_VOID(SDL_StartTextInput);
}
Uint32 SDL_GetMouseState(int* x, int* y)
{
  ORVA_SDL_FORWARD(SDL_GetMouseState, 0, x, y);
}
void SDL_EnableScreenSaver(void)
{
  ORVA_SDL_FORWARD_VOID(SDL_EnableScreenSaver);
}
void SDL_DisableScreenSaver(void)
{
  ORVA_SDL_FORWARD_VOID(SDL_DisableScreenSaver);
}
void SDL_WarpMouseInWindow(SDL_Window* window, int x, int y)
{
  ORVA_SDL_FORWARD_VOID(SDL_WarpMouseInWindow, window, x, y);
}
SDL_Cursor* SDL_CreateCursor(const Uint8* data, const Uint8* mask, int w, int h, int hot_x, int hot_y)
{
  ORVA_SDL_FORWARD(SDL_CreateCursor, nullptr, data, mask, w, h, hot_x, hot_y);
}
SDL_Cursor* SDL_CreateSystemCursor(SDL_SystemCursor id)
{
  ORVA_SDL_FORWARD(SDL_CreateSystemCursor, nullptr, id);
}
void SDL_SetCursor(SDL_Cursor* cursor)
{
  ORVA_SDL_FORWARD_VOID(SDL_SetCursor, cursor);
}
void SDL_FreeCursor(SDL_Cursor* cursor)
{
  ORVA_SDL_FORWARD_VOID(SDL_FreeCursor, cursor);
}
int SDL_ShowCursor(int toggle)
{
  ORVA_SDL_FORWARD(SDL_ShowCursor, -1, toggle);
}

}  // extern "C"

int OrvaSdlX11ConnectionFd(SDL_Window* window)
{
  SDL_SysWMinfo info;
  // SDL reads this version to learn the layout of the caller's struct and refuses the query when
  // it is not filled in. The macro uses the headers' version and needs no library call.
  SDL_VERSION(&info.version);
  // The order counts: info.info is a union, and its x11 member means something only after the call
  // succeeded and the subsystem is X11.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return -1;
  // An Xlib macro that reads the descriptor out of the Display. The connection still owns it, so
  // the caller may wait on it but must not close it.
  return ConnectionNumber(info.info.x11.display);
}
