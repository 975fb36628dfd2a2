// process: fork/exec with captured standard error, time limits, and a private Xvfb.

#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

static std::string temp_file_name()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vkr-stderr-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd >= 0)
        close(fd);
    return pattern;
}

background_process::background_process(const std::vector<std::string> &argv, const std::string &cwd,
                                       const std::vector<std::string> &env)
    : errpath(temp_file_name()), started(std::chrono::steady_clock::now())
{
    pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        int errfd = open(errpath.c_str(), O_WRONLY | O_TRUNC);
        int nullfd = open("/dev/null", O_RDWR);
        dup2(nullfd, 0);
        dup2(nullfd, 1);
        dup2(errfd, 2);
        for (const auto &e : env)
            putenv(strdup(e.c_str()));
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
}

bool background_process::running()
{
    if (reaped)
        return false;
    rusage usage{};
    if (wait4(pid, &rawstatus, WNOHANG, &usage) == pid) {
        reaped = true;
        peak_rss_kb = usage.ru_maxrss;
    }
    return !reaped;
}

void background_process::signal(int sig)
{
    if (!reaped)
        kill(pid, sig);
}

// Time limits only guard against a program that hangs. Under an emulator (the cross-built test
// presets set VKR_TEST_TIME_SCALE) every program runs several times slower, so they stretch.
static std::chrono::milliseconds scaled(std::chrono::milliseconds limit)
{
    const char *scale = getenv("VKR_TEST_TIME_SCALE");
    const long factor = scale ? strtol(scale, nullptr, 10) : 1;
    return factor > 1 ? limit * factor : limit;
}

process_result background_process::wait(std::chrono::milliseconds timeout)
{
    process_result result{};
    auto deadline = started + scaled(timeout);
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &rawstatus, 0);
        reaped = true;
        result.timed_out = true;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.peak_rss_kb = peak_rss_kb;
    result.status = WIFEXITED(rawstatus) ? WEXITSTATUS(rawstatus) : 128 + WTERMSIG(rawstatus);
    std::ifstream in(errpath);
    std::ostringstream all;
    all << in.rdbuf();
    result.err = all.str();
    return result;
}

background_process::~background_process()
{
    if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &rawstatus, 0);
    }
    std::remove(errpath.c_str());
}

process_result run_process(const std::vector<std::string> &argv, const std::string &cwd,
                           const std::vector<std::string> &env, std::chrono::milliseconds timeout)
{
    background_process p(argv, cwd, env);
    return p.wait(timeout);
}

std::string shell_output(const std::string &command)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[256];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, got);
    pclose(pipe);
    return out;
}

xvfb_server::xvfb_server()
{
    // Xvfb picks a free display itself and writes its number to the pipe once it accepts
    // connections: no race with another test's server starting at the same moment, and no
    // client that connects before the server is ready. -noreset: by default the server resets
    // when its last client leaves and drops every connection still being set up, so the demo
    // connecting just as a short-lived xdotool disconnects would find no X server.
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int nullfd = open("/dev/null", O_RDWR);
        dup2(nullfd, 0);
        dup2(nullfd, 1);
        dup2(nullfd, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    pollfd ready = {fds[0], POLLIN, 0};
    constexpr int start_limit_ms = 10000;
    char c;
    while (poll(&ready, 1, start_limit_ms) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    ok = !number.empty();
    display = ":" + number;
}

xvfb_server::~xvfb_server()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}
