// platform_windows: the reference build's entry and clock on Windows. The console program's main
// hands the command line to SDL's WinMain (SDLmain), which splits it into arguments (blanks and
// tabs, a double-quoted stretch is one argument) and calls SDL_main. Standard output and
// standard error go to "stdout.txt" and "stderr.txt" in the current directory, each removed at
// exit if it stayed empty. The clock is GetTickCount.

#include "runtime/platform.h"

#include <cstdio>
#include <cstdlib>

#define WIN32_LEAN_AND_MEAN
#include <direct.h>
#include <windows.h>

constexpr size_t output_path_size = MAX_PATH + 16; // a folder and "\stdout.txt"

// SDL's WinMain, from SDLmain.
extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmdline, int show);

namespace {

char stdout_path[output_path_size];
char stderr_path[output_path_size];

// Removes the file if it holds nothing.
void remove_if_empty(const char *path)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return;
    bool empty = fgetc(file) == EOF;
    fclose(file);
    if (empty)
        remove(path);
}

// Runs last at exit, after SDLmain's own handlers have shut SDL down and closed both streams.
void remove_empty_output()
{
    remove_if_empty(stdout_path);
    remove_if_empty(stderr_path);
}

// Sends both streams to their files in the current directory. SDL 1.2.15's SDLmain would put
// them beside the executable instead, so its own redirection is switched off.
void redirect_output()
{
    char folder[MAX_PATH];
    if (!_getcwd(folder, sizeof folder))
        return;
    snprintf(stdout_path, sizeof stdout_path, "%s\\stdout.txt", folder);
    snprintf(stderr_path, sizeof stderr_path, "%s\\stderr.txt", folder);
    if (freopen(stdout_path, "w", stdout))
        setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    if (freopen(stderr_path, "w", stderr))
        setvbuf(stderr, nullptr, _IONBF, 0);
    // The C runtime makes the reopened files the process's standard handles too, and processes
    // started on the program's behalf are handed those: Wine's desktop process, started when
    // the first window opens, takes standard error and would hold the file open past our exit,
    // so it could not be removed. The streams write through their own handles, so the standard
    // handles are cleared.
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, nullptr);
    atexit(remove_empty_output);
    _putenv("SDL_STDIO_REDIRECT=0");
}

} // namespace

int platform_main(int, char *[])
{
    redirect_output();
    // SDL's WinMain reads the command line itself (GetCommandLine) and ends the process with
    // SDL_main's result.
    return WinMain(GetModuleHandle(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}

int32_t platform_ticks()
{
    return static_cast<int32_t>(GetTickCount());
}
