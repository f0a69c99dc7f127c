// A resource script of any content through the preprocessor, the compiler and the writer of the
// C++ tables. Faults must come as RcError, never as a crash.
#include "FuzzSupport.h"
#include "platform/rc/RcCompiler.h"
#include "platform/rc/RcOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = FuzzScratchFolder() + "fuzz.rc";
  if (!FuzzWriteFile(path, data, size)) return 0;
  try {
    CRcPreprocessor source;
    source.AddIncludeDir(ORVA_SOURCE_DIR);
    source.IncludeFile(std::string(ORVA_SOURCE_DIR) + "/platform/base/WinStyles.h");
    source.Run(path);
    CRcCompiler compiler(source);
    compiler.Compile();
    RcMakeCppSource(compiler.Resources(), "Fuzz", path);
  } catch (const RcError&) {
  }
  return 0;
}
