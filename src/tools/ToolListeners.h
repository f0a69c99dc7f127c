// The tools of this library that follow the wave windows register their listeners here.
#pragma once

// Registers every tool listener with the wave windows; called once at start-up (GetToolCommands).
void RegisterToolListeners();
