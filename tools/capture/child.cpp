// child: starts programs with fork and execve from an argument vector, so that no path or
// argument is ever read by a shell; reports a failed exec through a close-on-exec pipe.

#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Runs one child process per object, from launch to reaping. start builds the arguments and
// environment, forks, and waits until the exec has succeeded or failed, leaving the pid and the
// optional input pipe in the object. write_input and close_input then work on that pipe, while
// ended and signal work on the pid. A status of -1 means the child has not been reaped yet, and
// ended is where it gets its value.
extern char **environ;

namespace {

constexpr int exec_failed_status = 127; // the shells' status for a program that could not run
constexpr int signal_status_base = 128; // exit status reported for a child ended by a signal

// This process's environment with every entry of extra replacing the one of the same name.
std::vector<std::string> merged_environment(const std::vector<std::string> &extra)
{
    std::vector<std::string> merged;
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        // The name keeps its '=', so PATH=/bin gives "PATH=" and an extra entry PATHS=x does not
        // replace it.
        std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string &x : extra)
            replaced = replaced || x.compare(0, name.size(), name) == 0;
        if (!replaced)
            merged.push_back(entry);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers lead into the strings themselves, so the vector must outlive them unchanged. The
// closing null is how execve finds the end of the list.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> p;
    for (std::string &s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

} // namespace

std::string child_find_in_path(const std::string &name)
{
    const char *path = getenv("PATH");
    if (!path)
        return "";
    std::string folders = path;
    size_t from = 0;
    // The test is <= so that an empty last entry still counts: "/bin:" has size 5, and the second
    // round starts at 5 and yields the current folder.
    while (from <= folders.size()) {
        size_t to = folders.find(':', from);
        if (to == std::string::npos)
            to = folders.size();
        std::string folder = folders.substr(from, to - from);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return "";
}

child_process::~child_process()
{
    close_input();
    // ended(false) reaps a child that has already finished. One still running is killed and then
    // waited for, so that no zombie stays behind.
    if (pid > 0 && !ended(false)) {
        kill(pid, SIGKILL);
        ended(true);
    }
}

bool child_process::start(const std::vector<std::string> &argv, const std::string &cwd,
                          const std::vector<std::string> &env, bool pipe_input)
{
    // All strings and pointer arrays are built before the fork, because allocating memory in the
    // child is not async-signal-safe.
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = merged_environment(env);
    std::vector<char *> argp = pointers(args);
    std::vector<char *> envp = pointers(environment);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    int in[2] = {-1, -1};
    if (pipe_input && pipe2(in, O_CLOEXEC) != 0) {
        int e = errno;
        close(report[0]);
        close(report[1]);
        errno = e;
        return false;
    }

    pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to the exec.
        if (pipe_input)
            dup2(in[0], STDIN_FILENO); // dup2 clears close-on-exec on the copy
        if ((cwd.empty() || chdir(cwd.c_str()) == 0))
            execve(argp[0], argp.data(), envp.data());
        int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(exec_failed_status);
    }
    int e = errno;
    // The parent must drop its own write end, or the read below would never see end of file after
    // a successful exec.
    close(report[1]);
    if (pipe_input)
        close(in[0]);
    if (pid < 0) {
        close(report[0]);
        if (pipe_input)
            close(in[1]);
        errno = e;
        return false;
    }
    int child_errno = 0;
    ssize_t got;
    do
        got = read(report[0], &child_errno, sizeof child_errno);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    // A full int is the errno of a failed chdir or execve; a successful exec closes the pipe and
    // read returns 0. The failed child is reaped here, and pid goes back to -1.
    if (got == static_cast<ssize_t>(sizeof child_errno)) {
        if (pipe_input)
            close(in[1]);
        ended(true);
        pid = -1;
        errno = child_errno;
        return false;
    }
    input = pipe_input ? in[1] : -1;
    // Writes never block, so that the writer keeps working while the child is busy.
    if (input >= 0)
        fcntl(input, F_SETFL, fcntl(input, F_GETFL) | O_NONBLOCK);
    return true;
}

bool child_process::write_input(const void *bytes, size_t size, const std::function<void()> &waiting,
                                std::chrono::milliseconds interval)
{
    const char *p = static_cast<const char *>(bytes);
    while (size > 0) {
        ssize_t n = write(input, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The pipe is full. poll returns when there is room or the interval has passed, and
            // the write is tried again either way.
            waiting();
            pollfd ready = {input, POLLOUT, 0};
            poll(&ready, 1, static_cast<int>(interval.count()));
            continue;
        }
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void child_process::close_input()
{
    if (input >= 0)
        close(input);
    input = -1;
}

bool child_process::ended(bool block)
{
    if (pid <= 0)
        return true;
    // A reaped pid must not be waited for again, so the stored status answers later calls.
    if (status >= 0)
        return true;
    int raw = 0;
    pid_t r;
    do
        r = waitpid(pid, &raw, block ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (r != pid)
        return false;
    // Exit code 3 gives 3; a child ended by SIGKILL (9) gives 128 + 9 = 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : signal_status_base + WTERMSIG(raw);
    return true;
}

void child_process::signal(int sig)
{
    // Once the child is reaped the system may give its pid to another process, so nothing is sent
    // after status is set.
    if (pid > 0 && status < 0)
        kill(pid, sig);
}
