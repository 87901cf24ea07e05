#include "qel_spec/assets.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <limits>
#include <string>
#include <utility>

#include "file_lookup.hpp"
#include "private_dir.hpp"
#include "qel/posix_io.hpp"
#include "qel/set_once.hpp"

namespace qel_spec {

namespace fs = std::filesystem;

namespace {

qel::SetOnce<AssetProvider> g_provider;

void add_env_root(std::vector<fs::path>& roots, const char* name) {
    if (auto root = detail::unicode_env_path(name)) roots.push_back(std::move(*root));
}

void add_exe_roots(std::vector<fs::path>& roots, std::initializer_list<const char*> relatives) {
    std::optional<fs::path> dir = detail::executable_dir();
    if (!dir) return;
    for (const char* relative : relatives) roots.push_back(*dir / relative);
}

// The name itself, then without a "__light" or "__bold" suffix when something precedes it.
std::vector<std::string_view> name_variants(std::string_view name) {
    std::vector<std::string_view> variants{name};
    for (std::string_view suffix : {std::string_view("__light"), std::string_view("__bold")}) {
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            variants.push_back(name.substr(0, name.size() - suffix.size()));
            break;
        }
    }
    return variants;
}

}  // namespace

// AssetBytes -------------------------------------------------------------------------------------

AssetBytes::AssetBytes(std::vector<std::uint8_t> buffer) : buffer_(std::move(buffer)) {
    data_ = buffer_.data();
    size_ = buffer_.size();
}

std::optional<AssetBytes> AssetBytes::map_file(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
    if (static_cast<std::uintmax_t>(info.st_size) > std::numeric_limits<std::size_t>::max()) return std::nullopt;
    auto size = static_cast<std::size_t>(info.st_size);
    // A mapping cannot be empty; an empty file is empty bytes.
    if (size == 0) return AssetBytes();
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED) return std::nullopt;
    AssetBytes bytes;
    bytes.mapping_ = mapping;
    bytes.data_ = static_cast<const std::uint8_t*>(mapping);
    bytes.size_ = size;
    return bytes;
}

AssetBytes::AssetBytes(AssetBytes&& other) noexcept { *this = std::move(other); }

AssetBytes& AssetBytes::operator=(AssetBytes&& other) noexcept {
    if (this == &other) return *this;
    release();
    mapping_ = std::exchange(other.mapping_, nullptr);
    size_ = std::exchange(other.size_, 0);
    // Moving a vector keeps its storage, so the data pointer of a buffer stays valid.
    buffer_ = std::move(other.buffer_);
    other.buffer_.clear();
    data_ = mapping_ != nullptr ? static_cast<const std::uint8_t*>(mapping_) : buffer_.data();
    other.data_ = nullptr;
    return *this;
}

AssetBytes::~AssetBytes() { release(); }

void AssetBytes::release() {
    if (mapping_ != nullptr) ::munmap(mapping_, size_);
    mapping_ = nullptr;
    data_ = nullptr;
    size_ = 0;
    buffer_.clear();
}

// Assets -----------------------------------------------------------------------------------------

std::optional<fs::path> asset_path(std::string_view name) {
    std::vector<fs::path> roots;
    add_env_root(roots, "QEL_ASSET_ROOT");
    add_env_root(roots, "QEL_PIECE_ASSET_ROOT");
    add_exe_roots(roots, {"../Resources/assets", "Resources/assets", "assets"});
    for (const fs::path& root : roots) {
        fs::path candidate = root / name;
        if (detail::exists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<AssetBytes> load_asset(std::string_view name) {
    std::optional<fs::path> path = asset_path(name);
    if (!path) return std::nullopt;
    // Non-blocking, so that a FIFO found under an asset name cannot hang the caller; map_file
    // refuses everything but regular files.
    qel::Fd fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return std::nullopt;
    return AssetBytes::map_file(fd.get());
}

std::expected<void, AssetProvider> set_asset_provider(AssetProvider provider) {
    if (auto back = g_provider.set(std::move(provider))) return std::unexpected(std::move(*back));
    return {};
}

std::optional<AssetBytes> read_asset(std::string_view name) {
    if (const AssetProvider* provider = g_provider.get(); provider != nullptr && *provider) return (*provider)(name);
    return load_asset(name);
}

// Images and vector icons ------------------------------------------------------------------------

std::optional<fs::path> image_path(std::string_view name) {
    static constexpr std::array<const char*, 8> kExtensions = {"png", "jpg",  "jpeg", "gif",
                                                               "bmp", "webp", "pdf",  "svg"};
    std::vector<fs::path> roots;
    add_env_root(roots, "QEL_IMAGE_ROOT");
    add_env_root(roots, "QEL_VECTOR_RASTER_ROOT");
    add_env_root(roots, "QEL_ASSET_ROOT");
    add_exe_roots(roots, {"../Resources/images", "../Resources/vectors/raster", "../Resources/assets", "images",
                          "vectors/raster", "assets"});
    bool has_extension = fs::path(name).has_extension();
    for (std::string_view variant : name_variants(name)) {
        for (const fs::path& root : roots) {
            fs::path candidate = root / variant;
            if (detail::is_file(candidate)) return candidate;
            if (has_extension) continue;
            for (const char* extension : kExtensions) {
                fs::path with_extension = root / (std::string(variant) + "." + extension);
                if (detail::is_file(with_extension)) return with_extension;
            }
        }
    }
    return std::nullopt;
}

std::optional<fs::path> vector_svg_path(std::string_view name) {
    std::vector<fs::path> roots;
    add_env_root(roots, "QEL_VECTOR_SVG_ROOT");
    add_exe_roots(roots, {"../Resources/vectors/svg", "vectors/svg"});
    for (std::string_view variant : name_variants(name)) {
        for (const fs::path& root : roots) {
            fs::path candidate = root / (std::string(variant) + ".svg");
            if (detail::is_file(candidate)) return candidate;
        }
    }
    return std::nullopt;
}

// Symbols ----------------------------------------------------------------------------------------

std::optional<fs::path> symbol_file(Symbol symbol) {
    std::optional<std::string> document = symbol_svg(symbol);
    std::optional<std::string_view> name = symbol_name(static_cast<std::size_t>(symbol));
    if (!document || !name) return std::nullopt;
    std::optional<fs::path> dir = detail::private_dir("qel-symbols");
    if (!dir) return std::nullopt;
    fs::path file = *dir / (std::string(*name) + ".svg");
    bool present = false;
    if (detail::is_own_regular_file(file, present)) return file;
    // Something else stands there (a link, a directory, a file of another user): not ours to use.
    if (present) return std::nullopt;
    if (!detail::write_file_atomically(file, *document)) return std::nullopt;
    return file;
}

}  // namespace qel_spec
