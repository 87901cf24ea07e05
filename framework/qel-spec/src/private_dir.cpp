#include "private_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "file_lookup.hpp"
#include "qel/posix_io.hpp"
#include "qel_spec/dirs.hpp"

namespace qel_spec::detail {

namespace {

// Owned by us and closed to writers other than us: nobody else can swap entries inside it.
bool is_trusted_base(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

std::optional<std::filesystem::path> runtime_base() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value == nullptr || value[0] != '/') return std::nullopt;
    std::filesystem::path base(value);
    if (!is_trusted_base(base)) return std::nullopt;
    return base;
}

// mkdir -p with mode 0700 for the components it makes.
void make_private_parents(const std::filesystem::path& path) {
    std::filesystem::path partial;
    for (const auto& component : path) {
        partial /= component;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

std::optional<std::filesystem::path> cache_base() {
    std::optional<std::filesystem::path> base = cache_dir();
    if (!base) return std::nullopt;
    make_private_parents(*base);
    if (!is_trusted_base(*base)) return std::nullopt;
    return base;
}

}  // namespace

std::optional<std::filesystem::path> private_dir(std::string_view leaf) {
    std::optional<std::filesystem::path> base = runtime_base();
    if (!base) base = cache_base();
    if (!base) return std::nullopt;
    std::filesystem::path dir = *base / leaf;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    qel::Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;  // also a symbolic link or something not a directory
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return std::nullopt;
    if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) return std::nullopt;
    return dir;
}

bool is_own_regular_file(const std::filesystem::path& path, bool& present) {
    struct stat info {};
    present = ::lstat(path.c_str(), &info) == 0;
    return present && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

bool write_file_atomically(const std::filesystem::path& path, std::string_view contents) {
    std::string temporary = path.string() + ".XXXXXX";
    int raw = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (raw < 0) return false;
    bool ok;
    {
        qel::Fd fd(raw);
        ok = qel::write_all(fd.get(), contents);
    }
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace qel_spec::detail
