// State kept for one run of the program (the choices a command remembers until the program ends).
// Each holder registers how it goes back to what a new program has, and the application's start
// calls them all, so a run started again in the same process begins as a new program does.
#pragma once

// Registers a function that puts one holder back to its start; returns 0, so that a namespace-scope
// constant can register during static initialisation. Before main, or on the owning thread.
int OrvaOnRunStart(void (*pfnReset)());

// Registers V, an object of static storage that holds its start by now (constant-initialised, or
// set before this call), to go back to that value.
template <auto& V>
int OrvaKeepsStart()
{
  static const auto s_start = V;
  return OrvaOnRunStart([] { V = s_start; });
}

// Calls every registered function, in the order they were registered. Owning thread, at the
// application's start, while no other thread of the program runs.
void OrvaStartRun();
