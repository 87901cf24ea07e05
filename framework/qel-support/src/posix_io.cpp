#include "qel/posix_io.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qel {

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

Fd::~Fd() { close(); }

int Fd::release() { return std::exchange(fd_, -1); }

bool Fd::close() {
    int fd = release();
    return fd < 0 || ::close(fd) == 0;
}

int write_all_reporting(int fd, std::string_view bytes, Descriptor kind) {
    while (!bytes.empty()) {
        const ssize_t n = kind == Descriptor::Socket ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                                     : ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return -1;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

bool write_all(int fd, std::string_view bytes) { return write_all_reporting(fd, bytes) == 0; }

}  // namespace qel
