// fuzzfile: hands a fuzz input to loaders that only read files, through one scratch file per
// process in the system's temporary folder, rewritten for every input.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the input to the scratch file and returns its path; null when it cannot be written.
const char *fuzzfile_write(const uint8_t *data, size_t size);
