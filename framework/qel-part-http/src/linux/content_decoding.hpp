#pragma once
// Undoing the content codings of a response body (gzip, deflate, br, zstd) as the reader takes the
// content, not as the bytes arrive. libcurl's own decoding hands over everything one network read
// inflates to at once and, while the transfer is paused, holds it: a few kilobytes of compressed
// zeros then exceed what it will hold. Here what is held stays bounded whatever the body inflates
// to: the input not yet decoded, one chunk per coding and the decompressors' windows.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "qel_part_http/types.hpp"

namespace qel_part_http::linux {

// The most content one call of `ContentDecoder::next` hands out, the size of libcurl's receive
// buffer.
inline constexpr std::size_t kDecodedChunkSize = 65536;
// As many codings as libcurl accepts on one response; more is refused rather than stacked.
inline constexpr std::size_t kMaxContentCodings = 5;

class ContentCoding;

class ContentDecoder {
public:
    // The decoder for the codings a response's Content-Encoding headers name, in the order they
    // were applied; none when they name no coding but identity; an error for one it cannot undo.
    static std::expected<std::unique_ptr<ContentDecoder>, Error> for_headers(const Headers& headers);

    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // True once all the input given so far is taken, so more may be given.
    bool wants_input() const;
    // Copies the next bytes of the body as received; only when `wants_input`. Bytes after the end
    // of the coded content are dropped.
    void give(std::span<const std::uint8_t> input);
    // The next piece of content, at most kDecodedChunkSize bytes. None when the input given so far
    // yields nothing more: more is needed or, when `input_ended`, the content is complete. An error
    // when the input is no valid coded data or, once it has ended, stops inside the coded data.
    std::expected<std::optional<Bytes>, Error> next(bool input_ended);

private:
    struct Stage;
    explicit ContentDecoder(std::vector<Stage> stages);
    std::expected<std::size_t, Error> pull(std::size_t index, std::span<std::uint8_t> out);

    // From the coding applied last (the body as received) to the one applied first.
    std::vector<Stage> stages_;
    // Set once a coding has read its end: later input is dropped.
    bool input_closed_ = false;
};

}  // namespace qel_part_http::linux
