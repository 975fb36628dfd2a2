// process: runs the real programs for end-to-end tests — in a folder, with extra environment,
// capturing standard error and the exit status, or in the background until stopped.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

struct process_result {
    int status;         // exit status, or 128 + signal when killed
    std::string err;    // everything written to standard error
    bool timed_out;     // the process was killed after the time limit
    double seconds;     // wall time until it ended
    long peak_rss_kb;   // the process's peak resident memory, KiB
};

// Runs argv in cwd with env entries ("NAME=value") added, and waits at most timeout.
process_result run_process(const std::vector<std::string> &argv, const std::string &cwd,
                           const std::vector<std::string> &env, std::chrono::milliseconds timeout);

// A program running in the background; the destructor kills it if it still runs.
struct background_process {
    background_process(const std::vector<std::string> &argv, const std::string &cwd,
                       const std::vector<std::string> &env);
    ~background_process();
    background_process(const background_process &) = delete;
    background_process &operator=(const background_process &) = delete;

    // Waits for the end; returns the result or, after timeout, kills it and says so.
    process_result wait(std::chrono::milliseconds timeout);
    bool running();
    void signal(int sig);

    pid_t pid;
    std::string errpath; // standard error goes to this file
    bool reaped = false;
    int rawstatus = 0;
    long peak_rss_kb = 0;
    std::chrono::steady_clock::time_point started;
};

// Runs a shell command and returns its standard output (for xdotool and friends).
std::string shell_output(const std::string &command);

// An X server of its own for window tests (Xvfb on a free display); killed by the destructor.
struct xvfb_server {
    xvfb_server();
    ~xvfb_server();
    xvfb_server(const xvfb_server &) = delete;
    xvfb_server &operator=(const xvfb_server &) = delete;
    std::string display; // ":N"
    bool ok = false;
    pid_t pid = -1;
};
