// child: runs another program from an argument vector, never through a shell: in a folder of
// its choosing, with extra environment entries and, when asked, a pipe to its standard input.
// The destructor kills and reaps a child that still runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Full path of the first executable file called name in the folders of PATH; empty if none.
std::string child_find_in_path(const std::string &name);

struct child_process {
    child_process() = default;
    ~child_process();
    child_process(const child_process &) = delete;
    child_process &operator=(const child_process &) = delete;

    // Runs argv (argv[0] is a path, not looked up) in cwd (empty: this folder) with env entries
    // ("NAME=value") replacing or adding to this process's environment. False, with errno set,
    // when the program could not be started.
    bool start(const std::vector<std::string> &argv, const std::string &cwd,
               const std::vector<std::string> &env, bool pipe_input);
    // Writes all of bytes to the child's standard input, calling waiting every interval while
    // the child does not read. False when the child stopped reading.
    bool write_input(const void *bytes, size_t size, const std::function<void()> &waiting,
                     std::chrono::milliseconds interval);
    // Closes the child's standard input: end of file for the child.
    void close_input();
    // True once the child has ended (waits for it when block); status then holds its exit
    // status, or 128 + the signal that ended it.
    bool ended(bool block);
    void signal(int sig);

    pid_t pid = -1;
    int input = -1; // write end of the child's standard input, or -1
    int status = -1;
};
