/*
 * Registers the resources once per process; threads arriving together wait for it.
 */
#include "resources/ProgramResources.h"

#include <mutex>

void OrvaRegisterResources_orvapro();

void OrvaLoadProgramResources()
{
  static std::once_flag s_once;
  std::call_once(s_once, [] { OrvaRegisterResources_orvapro(); });
}
