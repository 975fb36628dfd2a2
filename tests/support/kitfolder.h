// kitfolder: per-test data/ folders holding copies of the data kit the build generated, so that
// a test can replace, cut or remove single files without ever touching the kit itself.
#pragma once

#include <string>

// Makes dir/data with a copy of every picture of the kit, and of its soundtrack when asked.
void copy_kit(const std::string &dir, bool with_sound);
