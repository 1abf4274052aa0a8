// SPDX-License-Identifier: MIT
// run_program.cpp - posix_spawn with three pipes, drained with poll so neither
// side can block the other however much the child writes.
#include "run_program.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with its standard streams redirected, feeds it input, gathers what it writes
// and turns its wait status into a ProgramResult. Pipes, argument list, environment and file
// actions are all prepared before the spawn; afterwards the parent drops the child's pipe ends,
// polls its own, and reaps the child last. Waiting first would hang on a child stuck writing to a
// full pipe. The remaining helpers build paths, manage a scratch directory and split text, and
// share no state with the runner.
extern char **environ;

namespace vesk_test {

namespace {

// A pipe whose ends a spawned child does not inherit (the file actions
// duplicate the ends it needs onto 0, 1 and 2).
struct Pipe {
    int read_end = -1, write_end = -1;
    Pipe()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            throw std::runtime_error(std::string("pipe2: ") +
                                     std::strerror(errno));
        }
        read_end = fds[0];
        write_end = fds[1];
    }
};

void close_fd(int &fd)
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// A write to a child that has closed its standard input must fail with
// EPIPE here, not end the test process.  Set once, on the first run.
void ignore_sigpipe_once()
{
    static const bool ignored = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

std::vector<char *> c_strings(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    for (std::string &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> argv_of(const std::string &path,
                                 const RunOptions &options)
{
    std::vector<std::string> argv;
    argv.push_back(options.argv0.empty() ? path : options.argv0);
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    return argv;
}

// This process's environment with the extra entries, which replace
// inherited ones of the same name.
std::vector<std::string> environment_of(const RunOptions &options)
{
    auto name_of = [](const std::string &entry) {
        return entry.substr(0, entry.find('='));
    };
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string &extra : options.env)
            replaced = replaced || name_of(extra) == name_of(entry);
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), options.env.begin(), options.env.end());
    return env;
}

// Starts path with its standard streams on the pipes; returns 0 and the
// child's pid, or the error number of a failed start.  The child gets the
// default SIGPIPE action, as under a shell, whatever this process set.
//
// posix_spawn rather than fork: a sanitizer build of this process maps
// terabytes of shadow memory, whose page tables a fork would copy.
int spawn_child(const std::string &path, const RunOptions &options,
                const Pipe &in, const Pipe &out, const Pipe &err, pid_t *pid)
{
    std::vector<std::string> argv_strings = argv_of(path, options);
    std::vector<std::string> env_strings = environment_of(options);
    std::vector<char *> argv = c_strings(argv_strings);
    std::vector<char *> envp = c_strings(env_strings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.close_stdin) {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, in.read_end, STDIN_FILENO);
    }
    if (options.stdout_file.empty()) {
        posix_spawn_file_actions_adddup2(&actions, out.write_end,
                                         STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                         options.stdout_file.c_str(),
                                         O_WRONLY | O_TRUNC, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, err.write_end, STDERR_FILENO);
    if (!options.cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    // Nothing buffered here may reach the child's pipes twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const int error = posix_spawn(pid, path.c_str(), &actions, &attributes,
                                  argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Writes input to in_fd and reads out_fd and err_fd into the result until
// the child has closed both, so neither side can block the other however
// much the child writes.  Closes all three.
void feed_and_collect(const std::string &input, int in_fd, int out_fd,
                      int err_fd, ProgramResult &result)
{
    size_t written = 0;
    if (input.empty())
        close_fd(in_fd);
    char buffer[65536];
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        nfds_t n = 0;
        if (out_fd >= 0)
            fds[n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0)
            fds[n++] = {err_fd, POLLIN, 0};
        if (in_fd >= 0)
            fds[n++] = {in_fd, POLLOUT, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == in_fd) {
                ssize_t w = write(in_fd, input.data() + written,
                                  input.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                if (w < 0 || written == input.size())
                    close_fd(in_fd);
                continue;
            }
            const bool is_out = fds[i].fd == out_fd;
            ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            if (r > 0)
                (is_out ? result.out : result.err)
                    .append(buffer, static_cast<size_t>(r));
            else
                close_fd(is_out ? out_fd : err_fd);
        }
    }
    close_fd(in_fd);
    close_fd(out_fd);
    close_fd(err_fd);
}

// Waits for the child and records how it ended.
void collect_status(pid_t pid, ProgramResult &result)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

} // namespace

ProgramResult run_program(const std::string &path, const RunOptions &options)
{
    ignore_sigpipe_once();
    Pipe in, out, err;
    pid_t pid = -1;
    const int spawn_error = spawn_child(path, options, in, out, err, &pid);
    close_fd(in.read_end);
    close_fd(out.write_end);
    close_fd(err.write_end);
    if (spawn_error != 0) {
        close_fd(in.write_end);
        close_fd(out.read_end);
        close_fd(err.read_end);
        ProgramResult failed;
        failed.exited = true;
        failed.status = 127;
        failed.err = "spawn " + path +
                     (options.cwd.empty() ? "" : " in " + options.cwd) + ": " +
                     std::strerror(spawn_error) + "\n";
        return failed;
    }

    static const std::string no_input;
    ProgramResult result;
    feed_and_collect(options.close_stdin ? no_input : options.input,
                     in.write_end, out.read_end, err.read_end, result);
    collect_status(pid, result);
    return result;
}

ProgramResult run_program(const std::string &path,
                          const std::vector<std::string> &args,
                          const std::string &input, const std::string &cwd)
{
    RunOptions options;
    options.args = args;
    options.input = input;
    options.cwd = cwd;
    return run_program(path, options);
}

std::string build_path(const std::string &name)
{
    return std::string(VESK_BUILD_DIR) + "/" + name;
}

std::string source_path(const std::string &relative)
{
    const char *root = std::getenv("VESK_SOURCE_DIR");
    if (root == nullptr || *root == '\0') {
        throw std::runtime_error(
            "VESK_SOURCE_DIR is not set: run the tests through ctest, "
            "which sets it to the source root");
    }
    return std::string(root) + "/" + relative;
}

TempDir::TempDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vesk-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern afterwards holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(std::string("mkdtemp: ") +
                                 std::strerror(errno));
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Restores the owner's access in case a test took it from the directory, which would block the
    // removal. The error_code overloads keep failures from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\n\nb" gives "a", "" and "b"; "a\n" gives just "a", as start then equals the size; empty
    // text gives no lines.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace vesk_test
