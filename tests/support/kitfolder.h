// kitfolder: per-test data/ folders made of links to the data kit the build generated, so that
// a test can replace or remove single files without touching the kit.
#pragma once

#include <string>

// Makes dir/data with a link to every picture of the kit, and to its soundtrack when asked.
void link_kit(const std::string &dir, bool with_sound);
