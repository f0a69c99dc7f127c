#include "platform/backends/DisplayBackend.h"
#include "platform/backends/HeadlessDisplay.h"
#include "platform/backends/SdlDisplay.h"

std::unique_ptr<CDisplayBackend> OrvaCreateDisplayBackend(const std::string& name)
{
  if (name == "headless")
    return std::make_unique<CHeadlessDisplay>();
  if (name == "sdl")
    return std::make_unique<CSdlDisplay>();
  return nullptr;
}
