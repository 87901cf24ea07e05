#pragma once
// A private PulseAudio daemon for one test: its own runtime directory, a null sink "qel_test" whose
// monitor can be recorded, and a native socket that only this test's clients are pointed at.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace sound_test {

class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // False when the daemon could not be started; `failure()` then says why.
    bool running() const { return pid_ > 0; }
    const std::string& failure() const { return failure_; }
    // "unix:" followed by the socket path.
    std::string address() const;
    const std::string& directory() const { return directory_; }

private:
    std::string directory_;
    std::string failure_;
    int pid_ = -1;
};

}  // namespace sound_test

extern char** environ;

namespace sound_test {
namespace pulse_server_detail {

inline bool socket_answers(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace pulse_server_detail

inline PulseServer::PulseServer() {
    char pattern[] = "/tmp/qel-sound-test.XXXXXX";
    if (!mkdtemp(pattern)) {
        failure_ = "no temporary directory";
        return;
    }
    directory_ = pattern;
    for (const char* sub : {"/run", "/state"}) std::filesystem::create_directory(directory_ + sub);

    // The daemon gets a home of its own, so it neither reads nor writes the user's configuration.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("HOME=") || text.starts_with("XDG_RUNTIME_DIR=") || text.starts_with("PULSE_")) continue;
        environment.emplace_back(text);
    }
    environment.push_back("HOME=" + directory_);
    environment.push_back("XDG_RUNTIME_DIR=" + directory_);
    environment.push_back("PULSE_RUNTIME_PATH=" + directory_ + "/run");
    environment.push_back("PULSE_STATE_PATH=" + directory_ + "/state");
    std::vector<char*> env_pointers;
    for (std::string& entry : environment) env_pointers.push_back(entry.data());
    env_pointers.push_back(nullptr);

    std::vector<std::string> arguments{
        "pulseaudio",
        "--system=false",
        "--daemonize=no",
        "--exit-idle-time=-1",
        "-n",
        "--use-pid-file=false",
        "--disable-shm=true",
        "--log-target=stderr",
        "--load=module-null-sink sink_name=qel_test rate=44100 channels=2",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + directory_ + "/native"};
    std::vector<char*> argument_pointers;
    for (std::string& argument : arguments) argument_pointers.push_back(argument.data());
    argument_pointers.push_back(nullptr);

    const std::string log_path = directory_ + "/daemon.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, "pulseaudio", &actions, nullptr, argument_pointers.data(), env_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        failure_ = std::string("cannot run pulseaudio: ") + std::strerror(spawned);
        return;
    }
    pid_ = pid;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pulse_server_detail::socket_answers(directory_ + "/native")) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "pulseaudio exited at start:\n" + pulse_server_detail::read_file(log_path);
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            failure_ =
                "pulseaudio did not open its socket within 5 seconds:\n" + pulse_server_detail::read_file(log_path);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline PulseServer::~PulseServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

inline std::string PulseServer::address() const { return "unix:" + directory_ + "/native"; }

}  // namespace sound_test
