// What an in-place edit of a file did, told to whoever watches the file's next edit
// (CDiskFile::WatchNextEdit).
#pragma once

// unchanged: no byte of the file was written and its length is as before; changed: the edit wrote or
// cut; halfMoved: a move of the data stopped part way, so the file no longer holds what it did.
enum class EditOutcome { unchanged, changed, halfMoved };

class CEditWatcher {
 public:
  // Called once, when the outermost edit ends.
  virtual void OnEditEnded(EditOutcome outcome) = 0;

 protected:
  ~CEditWatcher() = default;
};
