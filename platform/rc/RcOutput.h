// Writes compiled resources as a C++ source with one registration function, and the depfile
// that tells the build which files the script read.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/rc/RcCompiler.h"

// The source defines void <function>(), which registers every resource with OrvaRegisterResource.
std::string RcMakeCppSource(const std::vector<RcResource>& resources, const std::string& function,
                            const std::string& scriptName);

// The resources as a 32-bit .res file: an empty entry, then each resource's header and data.
std::string RcMakeResFile(const std::vector<RcResource>& resources);

// A make-style rule "target: files..." with absolute paths.
std::string RcMakeDepFile(const std::string& target, const std::set<std::string>& files);

// Writes beside the file, then renames; false on an I/O error.
bool RcWriteFile(const std::string& path, const std::string& contents);
