// Tokens of a resource script and the error that names where a script is wrong.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/base/WinTypes.h"

struct RcLocation {
  std::shared_ptr<const std::string> file;
  int line = 0;

  std::string Describe() const
  {
    return (file ? *file : std::string("<command line>")) + ":" + std::to_string(line);
  }
};

struct RcToken {
  enum Kind { End, Number, String, Name, Punct };
  Kind kind = End;
  std::string text;     // the name, the punctuation, or a string's raw contents between the quotes
  DWORD value = 0;      // a number's value
  bool isLong = false;  // a number with an L suffix
  bool wide = false;    // an L"..." string
  RcLocation where;
  std::shared_ptr<const std::string> lineText;  // the source line, for file names written without quotes
  size_t column = 0;
};

// A fault in a script: reported as "file:line: error: message".
class RcError : public std::runtime_error {
 public:
  RcError(const RcLocation& where, const std::string& message)
      : std::runtime_error(where.Describe() + ": error: " + message)
  {
  }
};
