#pragma once
// Small POSIX I/O helpers shared by the code that talks to files, pipes and sockets.

#include <string_view>

namespace qel {

// An owned file descriptor, closed on destruction.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    ~Fd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    // Closes now and reports whether the close succeeded (a failed close can hide a failed write).
    bool close();

private:
    int fd_ = -1;
};

// Writes all of `bytes`, retrying after signals and short writes. False on any error.
bool write_all(int fd, std::string_view bytes);

// The same loop for callers that report why it failed: 0 when every byte went, the errno of the
// failing call, or -1 when the descriptor accepted no bytes. A socket is written with
// send(MSG_NOSIGNAL), so a peer that went away is EPIPE rather than a SIGPIPE that ends the program.
enum class Descriptor : bool { File, Socket };
int write_all_reporting(int fd, std::string_view bytes, Descriptor kind = Descriptor::File);

}  // namespace qel
