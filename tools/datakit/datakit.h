// datakit: makes a complete data folder for the demo — the 224 pictures under the names of
// picture_filenames and the soundtrack "morvane.mp3" — from nothing but code and fonts.
// Same bytes on every run. Used by the VKr-ostrel-datakit tool and by tests that need data/.
#pragma once

#include <cstdint>

#include "buffer/buffer.h"

// Bumped whenever a picture or the soundtrack changes; written to the stamp file.
constexpr const char *datakit_version = "VKr-ostrel datakit 1";
// The stamp in the data folder, holding datakit_version and a newline. It is written last,
// so a folder without it (or with another version) is incomplete or outdated.
constexpr const char *datakit_stamp = ".datakit-version";
constexpr const char *datakit_soundtrack = "morvane.mp3";

// Writes every picture, and with_sound the soundtrack and then the stamp, into dir (created
// if missing). progress draws a status line on stderr. Returns 0, or -1 after printing a
// "Couldn't ..." line.
int datakit_write(const char *dir, bool with_sound, bool progress);

// Writes a buffer as PNG (RGBA, or RGB when opaque) or, for a name ending in ".jpg", as JPEG
// at the kit's quality. Returns 0, or -1 when the file cannot be written.
int datakit_save(const buffer *b, const char *path);

// Loads the 224 pictures from dir and writes one labelled grid of all of them as PNG.
// Returns 0, or -1 after printing a "Couldn't ..." line.
int datakit_contactsheet(const char *dir, const char *path);
