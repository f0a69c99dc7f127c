// Shared helpers of the fuzz targets: a private scratch folder and whole-file writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A folder of this process under $TMPDIR (or /tmp), created on first use and removed at exit.
const std::string& FuzzScratchFolder();
// Replaces the file with the bytes; false when it cannot be written.
bool FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size);
