#pragma once
// Finding the app's files by name: assets, raster images, vector icons and the built-in symbols
// written out as SVG files. Each lookup tries environment roots first, then directories beside the
// executable; the first hit wins. The environment is read at every call and nothing is cached;
// absence is an empty result, never an error.

#include "qel_spec/symbols.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qel_spec {

// The read-only bytes of one asset with what keeps them alive: a read-only mapping of the file
// (unmapped on destruction) or a buffer a provider produced. Moved, never copied.
class AssetBytes {
public:
    AssetBytes() = default;
    explicit AssetBytes(std::vector<std::uint8_t> buffer);
    // Maps the whole open file read-only; none when it is not a regular file or cannot be mapped.
    static std::optional<AssetBytes> map_file(int fd);

    AssetBytes(AssetBytes&& other) noexcept;
    AssetBytes& operator=(AssetBytes&& other) noexcept;
    AssetBytes(const AssetBytes&) = delete;
    AssetBytes& operator=(const AssetBytes&) = delete;
    ~AssetBytes();

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }
    bool is_mapped() const { return mapping_ != nullptr; }

private:
    void release();

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;  // the mapping to unmap, when the bytes are mapped
    std::vector<std::uint8_t> buffer_;
};

using AssetProvider = std::function<std::optional<AssetBytes>(std::string_view name)>;

// The first existing candidate (files and directories count): QEL_ASSET_ROOT, QEL_PIECE_ASSET_ROOT,
// then "../Resources/assets", "Resources/assets" and "assets" beside the executable.
std::optional<std::filesystem::path> asset_path(std::string_view name);
// The file `asset_path` finds, mapped read-only; an empty file gives empty bytes.
std::optional<AssetBytes> load_asset(std::string_view name);
// Installs the process-wide provider once; a later call leaves the first in place and hands its
// function back.
std::expected<void, AssetProvider> set_asset_provider(AssetProvider provider);
// The installed provider's answer when there is one (even when it answers none), else
// `load_asset`. Every consumer of assets goes through this.
std::optional<AssetBytes> read_asset(std::string_view name);

// The first regular file among the name's variants (the name, then without a "__light" or "__bold"
// suffix) under each root in turn; a name without an extension also tries png, jpg, jpeg, gif, bmp,
// webp, pdf and svg.
std::optional<std::filesystem::path> image_path(std::string_view name);
// <root>/<name>.svg for the vector roots in turn, then the same without a "__light" or "__bold"
// suffix.
std::optional<std::filesystem::path> vector_svg_path(std::string_view name);

// The symbol's SVG file in the user's private "qel-symbols" directory, written on first use; a file
// already there is reused unchanged. None for a symbol without artwork, or when the file cannot be
// had safely.
std::optional<std::filesystem::path> symbol_file(Symbol symbol);

}  // namespace qel_spec
