// How deep this thread is in handling messages: 1 inside a message taken by the program's own loop,
// more inside one taken by a loop nested in a handler. DispatchMessage counts as a level; so does an
// OrvaDispatchLevel object (the framework's loop holds one while it offers a message to accelerators,
// whose commands run there).
#pragma once

int OrvaDispatchDepth();

struct OrvaDispatchLevel {
  OrvaDispatchLevel();
  ~OrvaDispatchLevel();
  OrvaDispatchLevel(const OrvaDispatchLevel&) = delete;
  OrvaDispatchLevel& operator=(const OrvaDispatchLevel&) = delete;
};
