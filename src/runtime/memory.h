// memory: the program's one rule for memory that cannot be had, at start-up and during playback
// alike: the program ends with "Couldn't allocate memory" and status 1 (the audio device closed
// first), so nothing ever goes on with a null block. The picture loader and the soundtrack
// opener report their own failures instead, as "Couldn't load ..." and "Couldn't open MP3 ...".
#pragma once

// Prints the line and ends the process with status 1. Called on the main thread only.
[[noreturn]] void runtime_outofmemory();

// The block p, or the end of the program when its allocation failed.
template <typename T>
T *allocated(T *p)
{
    if (!p)
        runtime_outofmemory();
    return p;
}
