// CRunRecordKeeper: a command target of a library above the shell that keeps a record of the run
// (what its dialogs remember from one use to the next). The application makes the record anew at
// each run's start, as it does the shell's own (CRememberedChoices).
#pragma once

class CRunRecordKeeper {
 public:
  virtual ~CRunRecordKeeper() = default;
  // Makes the record anew. Owning thread, at the application's start, while no other thread of the
  // program runs.
  virtual void StartRun() = 0;
};
