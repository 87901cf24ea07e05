#pragma once
// The program (QUINDLE_PROGRAM) as a child process with the test's environment and some extra
// variables; stopped with SIGTERM when the object goes.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quindle::test_support {

class ProgramProcess {
public:
    explicit ProgramProcess(const std::vector<std::string>& extra_env) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        std::vector<char*> envp;
        for (std::string& each : env) envp.push_back(each.data());
        envp.push_back(nullptr);
        std::string path = QUINDLE_PROGRAM;
        char* argv[] = {path.data(), nullptr};
        if (::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) pid_ = -1;
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;
    ~ProgramProcess() { stop(); }

    // The child's pid while it has not been reaped; -1 after. Once reaped, the system may give its
    // pid to another process, which a signal must then not reach.
    pid_t pid() const { return pid_; }
    // Whether the child still runs. One that has ended is reaped here: its pid is forgotten and its
    // exit status kept for `wait()`.
    bool running() const {
        if (pid_ <= 0) return false;
        int status = 0;
        const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
        if (reaped == 0) return true;
        status_ = reaped == pid_ ? status : -1;
        pid_ = -1;
        return false;
    }
    // Looks at `holds()` until it holds, the process ends, or `limit` has passed on the monotonic
    // clock, and answers whether it held. The condition is the process's doing (a port it listens
    // on, what it shows on the screen) and nothing in this process announces it: it is looked at
    // every 20 ms.
    template <class Condition>
    bool poll_until(Condition holds, std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (running()) {
            if (holds()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits for the process to end by itself; its exit status (-1 if it never started).
    int wait() {
        if (pid_ > 0) {
            int status = -1;
            if (::waitpid(pid_, &status, 0) != pid_) status = -1;
            status_ = status;
            pid_ = -1;
        }
        return status_;
    }
    // Ends the process with SIGTERM if it has not been reaped yet.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        wait();
    }

private:
    // Changed by `running()` too, which reaps a child that has ended.
    mutable pid_t pid_ = -1;
    mutable int status_ = -1;
};

}  // namespace quindle::test_support
