#include "qel_part_preferences/clipboard.hpp"

#include "qel/posix_io.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace qel_part_preferences {

namespace {

struct Helper {
    const char* program;
    std::vector<std::string> arguments;
};

const Helper kWayland{"wl-copy", {"--type", "text/plain"}};
const Helper kX11{"xclip", {"-selection", "clipboard", "-in"}};

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool wait_for(pid_t pid, int& status) {
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid) return true;
        if (errno != EINTR) return false;
    }
}

// A helper that exits without reading everything would raise SIGPIPE on our write. The signal is
// blocked on this thread while writing and any pending one is consumed afterwards, so the write
// fails with EPIPE instead of ending the process, whatever the process's SIGPIPE disposition is.
class SigpipeBlock {
public:
    SigpipeBlock() {
        sigset_t pipe_only;
        sigemptyset(&pipe_only);
        sigaddset(&pipe_only, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_only, &saved_);
    }
    ~SigpipeBlock() {
        sigset_t pending;
        sigpending(&pending);
        if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
            sigset_t pipe_only;
            sigemptyset(&pipe_only);
            sigaddset(&pipe_only, SIGPIPE);
            timespec zero{0, 0};
            while (sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t saved_{};
    bool was_pending_ = false;
};

}  // namespace

bool run_clipboard_helper(const std::string& program, const std::vector<std::string>& arguments,
                          std::string_view text) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    int read_end = pipe_fds[0];
    int write_end = pipe_fds[1];

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, read_end, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The helper starts with an ordinary signal state, whatever this thread has blocked or ignored.
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close_fd(read_end);
    if (spawned != 0) {
        close_fd(write_end);
        return false;
    }

    bool written;
    {
        SigpipeBlock block;
        written = qel::write_all(write_end, text);
    }
    int status = 0;
    if (!written) {
        ::kill(pid, SIGKILL);
        close_fd(write_end);
        wait_for(pid, status);
        return false;
    }
    close_fd(write_end);
    if (!wait_for(pid, status)) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool copy_to_clipboard(std::string_view text) {
    bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    const Helper& first = wayland ? kWayland : kX11;
    const Helper& second = wayland ? kX11 : kWayland;
    if (run_clipboard_helper(first.program, first.arguments, text)) return true;
    return run_clipboard_helper(second.program, second.arguments, text);
}

}  // namespace qel_part_preferences
