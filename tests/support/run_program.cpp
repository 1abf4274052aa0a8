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

void set_cloexec_pipe(int fds[2])
{
    // Close-on-exec leaves the child only the copies dup2 makes, which lack the flag. Were it to
    // inherit the write end of its own input pipe, it would never see end of file there.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
}

} // namespace

ProgramResult run_program(const std::string &path, const RunOptions &options)
{
    int in_pipe[2], out_pipe[2], err_pipe[2];
    set_cloexec_pipe(in_pipe);
    set_cloexec_pipe(out_pipe);
    set_cloexec_pipe(err_pipe);

    std::vector<std::string> argv_strings;
    argv_strings.push_back(options.argv0.empty() ? path : options.argv0);
    argv_strings.insert(argv_strings.end(), options.args.begin(),
                        options.args.end());
    // The pointers refer into argv_strings, so they are taken only once that vector has stopped
    // growing.
    std::vector<char *> argv;
    for (auto &s : argv_strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // The extra entries replace inherited ones of the same name.
    auto name_of = [](const std::string &entry) {
        // An entry without '=' counts as all name, since find then gives npos. An extra "A=2" thus
        // drops an inherited "A=1" but keeps "AB=1".
        return entry.substr(0, entry.find('='));
    };
    std::vector<std::string> env_strings;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string &extra : options.env)
            replaced = replaced || name_of(extra) == name_of(entry);
        if (!replaced)
            env_strings.push_back(entry);
    }
    env_strings.insert(env_strings.end(), options.env.begin(),
                       options.env.end());
    std::vector<char *> envp;
    for (auto &s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    // posix_spawn rather than fork: a sanitizer build of this process maps
    // terabytes of shadow memory, whose page tables a fork would copy.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.close_stdin) {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
    }
    if (options.stdout_file.empty()) {
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    } else {
        // Without O_CREAT the file must already exist, or the spawn fails. The unused output pipe
        // then just reports end of file, leaving out empty.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                         options.stdout_file.c_str(),
                                         O_WRONLY | O_TRUNC, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    if (!options.cwd.empty()) {
        // File actions run in the order added, so a relative stdout_file is resolved before this
        // change of directory.
        posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = -1;
    const int spawn_error = posix_spawn(&pid, path.c_str(), &actions, nullptr,
                                        argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno. No child is left to wait for
    // here, only the six descriptors to close.
    if (spawn_error != 0) {
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1],
                       err_pipe[0], err_pipe[1]})
            close(fd);
        ProgramResult failed;
        failed.exited = true;
        failed.status = 127;
        failed.err = "spawn " + path +
                     (options.cwd.empty() ? "" : " in " + options.cwd) + ": " +
                     std::strerror(spawn_error) + "\n";
        return failed;
    }
    // While the parent held these write ends, its reads could never reach end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    ProgramResult result;
    size_t written = 0;
    int in_fd = in_pipe[1];
    if (options.input.empty() || options.close_stdin) {
        close(in_fd);
        in_fd = -1;
    }
    // A child may exit without reading its input; the write then fails with EPIPE instead of
    // killing this process.
    signal(SIGPIPE, SIG_IGN);
    int out_fd = out_pipe[0], err_fd = err_pipe[0];
    char buffer[65536];
    // Only the two output streams keep the loop going, so unread input does not prolong it. There
    // is no timeout.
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
            // Any event counts, because a closed pipe may show POLLHUP without POLLIN; the read
            // then returns 0.
            if (fds[i].revents == 0)
                continue;
            if (fds[i].fd == in_fd) {
                ssize_t w = write(in_fd, options.input.data() + written,
                                  options.input.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                // Closing gives the child its end of file. A failed write silently drops the rest
                // of the input.
                if (w < 0 || written == options.input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            if (r > 0) {
                (fds[i].fd == out_fd ? result.out : result.err)
                    .append(buffer, static_cast<size_t>(r));
            } else {
                if (fds[i].fd == out_fd) {
                    close(out_fd);
                    out_fd = -1;
                } else {
                    close(err_fd);
                    err_fd = -1;
                }
            }
        }
    }
    if (in_fd >= 0)
        close(in_fd);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // Here exited stays false and status stays -1.
        result.signal = WTERMSIG(status);
    }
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
    return std::string(VESK_SOURCE_DIR) + "/" + relative;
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
