#include "content_decoding.hpp"

#include <brotli/decode.h>
#include <dlfcn.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

namespace qel_part_http::linux {

// One coding undone step by step: each step takes what it can of `in` and fills what it can of
// `out`.
class ContentCoding {
public:
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
    };

    explicit ContentCoding(std::string name) : name_(std::move(name)) {}
    virtual ~ContentCoding() = default;
    ContentCoding(const ContentCoding&) = delete;
    ContentCoding& operator=(const ContentCoding&) = delete;

    const std::string& name() const { return name_; }
    Error not_valid() const { return Error::io(fmt::format("the response body is not valid {} data", name_)); }

    virtual std::expected<Step, Error> step(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) = 0;
    // The coded data's end marker was read: nothing after it belongs to it.
    virtual bool ended() const = 0;
    // The input so far is whole coded data, nothing cut off.
    virtual bool complete() const { return ended(); }

private:
    std::string name_;
};

namespace {

unsigned zlib_size(std::size_t size) { return static_cast<unsigned>(std::min<std::size_t>(size, UINT_MAX)); }

// gzip (a zlib stream is taken too) and deflate, which is meant to be a zlib stream but which some
// servers send raw; its first two bytes tell which.
class ZlibCoding final : public ContentCoding {
public:
    enum class Wrapper : std::uint8_t { Gzip, Deflate };

    ZlibCoding(std::string name, Wrapper wrapper) : ContentCoding(std::move(name)), wrapper_(wrapper) {}
    ~ZlibCoding() override {
        if (initialised_) inflateEnd(&stream_);
    }

    std::expected<Step, Error> step(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override {
        Step step;
        if (!initialised_) {
            if (wrapper_ == Wrapper::Deflate) {
                while (peeked_ < 2 && step.consumed < in.size()) peek_[peeked_++] = in[step.consumed++];
                if (peeked_ < 2) return step;
            }
            int window = 15 + 32;
            if (wrapper_ == Wrapper::Deflate) {
                bool zlib_header = (peek_[0] & 0x0F) == 8 && ((peek_[0] << 8) | peek_[1]) % 31 == 0;
                window = zlib_header ? 15 : -15;
            }
            if (inflateInit2(&stream_, window) != Z_OK) return std::unexpected(Error::io("out of memory"));
            initialised_ = true;
        }
        if (replayed_ < peeked_) {
            std::span<const std::uint8_t> peeked(peek_.data() + replayed_, peeked_ - replayed_);
            auto result = inflate_into(peeked, out);
            if (!result) return result;
            replayed_ += result->consumed;
            step.produced += result->produced;
            if (replayed_ < peeked_ || ended_) return step;
            out = out.subspan(result->produced);
        }
        auto result = inflate_into(in.subspan(step.consumed), out);
        if (!result) return result;
        step.consumed += result->consumed;
        step.produced += result->produced;
        return step;
    }

    bool ended() const override { return ended_; }

private:
    std::expected<Step, Error> inflate_into(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
        stream_.next_in = const_cast<Bytef*>(in.data());
        stream_.avail_in = zlib_size(in.size());
        stream_.next_out = out.data();
        stream_.avail_out = zlib_size(out.size());
        int result = inflate(&stream_, Z_NO_FLUSH);
        Step step{in.size() - stream_.avail_in, out.size() - stream_.avail_out};
        if (result == Z_STREAM_END) {
            ended_ = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            return std::unexpected(not_valid());
        }
        return step;
    }

    z_stream stream_{};
    Wrapper wrapper_;
    std::array<std::uint8_t, 2> peek_{};
    std::size_t peeked_ = 0;
    std::size_t replayed_ = 0;
    bool initialised_ = false;
    bool ended_ = false;
};

// Brotli and Zstandard come from the libraries libcurl itself uses, opened when a body first needs
// them; their headers give the types only.
struct BrotliLibrary {
    decltype(&BrotliDecoderCreateInstance) create = nullptr;
    decltype(&BrotliDecoderDecompressStream) decompress = nullptr;
    decltype(&BrotliDecoderDestroyInstance) destroy = nullptr;
};

struct ZstdLibrary {
    decltype(&ZSTD_createDCtx) create = nullptr;
    decltype(&ZSTD_DCtx_setParameter) set_parameter = nullptr;
    decltype(&ZSTD_decompressStream) decompress = nullptr;
    decltype(&ZSTD_isError) is_error = nullptr;
    decltype(&ZSTD_freeDCtx) destroy = nullptr;
};

template <class Function>
bool resolve_coding_symbol(void* handle, const char* name, Function& out) {
    void* address = dlsym(handle, name);
    if (address == nullptr) return false;
    out = reinterpret_cast<Function>(address);
    return true;
}

const BrotliLibrary* brotli_library() {
    static const BrotliLibrary* const opened = []() -> const BrotliLibrary* {
        void* handle = dlopen("libbrotlidec.so.1", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return nullptr;
        static BrotliLibrary library;
        if (!resolve_coding_symbol(handle, "BrotliDecoderCreateInstance", library.create) ||
            !resolve_coding_symbol(handle, "BrotliDecoderDecompressStream", library.decompress) ||
            !resolve_coding_symbol(handle, "BrotliDecoderDestroyInstance", library.destroy)) {
            return nullptr;
        }
        return &library;
    }();
    return opened;
}

const ZstdLibrary* zstd_library() {
    static const ZstdLibrary* const opened = []() -> const ZstdLibrary* {
        void* handle = dlopen("libzstd.so.1", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return nullptr;
        static ZstdLibrary library;
        if (!resolve_coding_symbol(handle, "ZSTD_createDCtx", library.create) ||
            !resolve_coding_symbol(handle, "ZSTD_DCtx_setParameter", library.set_parameter) ||
            !resolve_coding_symbol(handle, "ZSTD_decompressStream", library.decompress) ||
            !resolve_coding_symbol(handle, "ZSTD_isError", library.is_error) ||
            !resolve_coding_symbol(handle, "ZSTD_freeDCtx", library.destroy)) {
            return nullptr;
        }
        return &library;
    }();
    return opened;
}

class BrotliCoding final : public ContentCoding {
public:
    BrotliCoding(std::string name, const BrotliLibrary& library, BrotliDecoderState* state)
        : ContentCoding(std::move(name)), library_(library), state_(state) {}
    ~BrotliCoding() override { library_.destroy(state_); }

    std::expected<Step, Error> step(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override {
        std::size_t in_left = in.size();
        const std::uint8_t* next_in = in.data();
        std::size_t out_left = out.size();
        std::uint8_t* next_out = out.data();
        BrotliDecoderResult result = library_.decompress(state_, &in_left, &next_in, &out_left, &next_out, nullptr);
        if (result == BROTLI_DECODER_RESULT_ERROR) return std::unexpected(not_valid());
        if (result == BROTLI_DECODER_RESULT_SUCCESS) ended_ = true;
        return Step{in.size() - in_left, out.size() - out_left};
    }

    bool ended() const override { return ended_; }

private:
    const BrotliLibrary& library_;
    BrotliDecoderState* state_;
    bool ended_ = false;
};

// Zstandard data may hold several frames one after the other, so it never ends by itself; it is
// whole when the last frame is.
class ZstdCoding final : public ContentCoding {
public:
    // The window the content coding asks decoders to support (8 MiB); a frame that needs more is
    // refused rather than given up to 128 MiB.
    static constexpr int kWindowLog = 23;

    ZstdCoding(std::string name, const ZstdLibrary& library, ZSTD_DCtx* context)
        : ContentCoding(std::move(name)), library_(library), context_(context) {
        library_.set_parameter(context_, ZSTD_d_windowLogMax, kWindowLog);
    }
    ~ZstdCoding() override { library_.destroy(context_); }

    std::expected<Step, Error> step(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) override {
        ZSTD_inBuffer input{in.data(), in.size(), 0};
        ZSTD_outBuffer output{out.data(), out.size(), 0};
        std::size_t result = library_.decompress(context_, &output, &input);
        if (library_.is_error(result)) return std::unexpected(not_valid());
        if (result == 0)
            complete_ = true;
        else if (input.pos > 0)
            complete_ = false;
        return Step{input.pos, output.pos};
    }

    bool ended() const override { return false; }
    bool complete() const override { return complete_; }

private:
    const ZstdLibrary& library_;
    ZSTD_DCtx* context_;
    bool complete_ = true;
};

Error cannot_decode(std::string_view name) {
    return Error::io(fmt::format("the response body uses the content coding \"{}\", which cannot be decoded", name));
}

std::expected<std::unique_ptr<ContentCoding>, Error> coding_named(std::string_view name) {
    if (ascii_iequals(name, "gzip") || ascii_iequals(name, "x-gzip")) {
        return std::make_unique<ZlibCoding>("gzip", ZlibCoding::Wrapper::Gzip);
    }
    if (ascii_iequals(name, "deflate")) return std::make_unique<ZlibCoding>("deflate", ZlibCoding::Wrapper::Deflate);
    if (ascii_iequals(name, "br")) {
        const BrotliLibrary* library = brotli_library();
        if (library == nullptr) return std::unexpected(cannot_decode(name));
        BrotliDecoderState* state = library->create(nullptr, nullptr, nullptr);
        if (state == nullptr) return std::unexpected(Error::io("out of memory"));
        return std::make_unique<BrotliCoding>("br", *library, state);
    }
    if (ascii_iequals(name, "zstd")) {
        const ZstdLibrary* library = zstd_library();
        if (library == nullptr) return std::unexpected(cannot_decode(name));
        ZSTD_DCtx* context = library->create();
        if (context == nullptr) return std::unexpected(Error::io("out of memory"));
        return std::make_unique<ZstdCoding>("zstd", *library, context);
    }
    return std::unexpected(cannot_decode(name));
}

}  // namespace

struct ContentDecoder::Stage {
    std::unique_ptr<ContentCoding> coding;
    Bytes input;
    std::size_t offset = 0;
    bool saw_input = false;
};

ContentDecoder::ContentDecoder(std::vector<Stage> stages) : stages_(std::move(stages)) {}
ContentDecoder::~ContentDecoder() = default;

std::expected<std::unique_ptr<ContentDecoder>, Error> ContentDecoder::for_headers(const Headers& headers) {
    std::vector<std::string_view> names;
    for (const auto& [name, value] : headers) {
        if (!ascii_iequals(name, "content-encoding")) continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            std::size_t comma = rest.find(',');
            std::string_view coding = trim(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            if (coding.empty() || ascii_iequals(coding, "identity")) continue;
            if (names.size() == kMaxContentCodings) {
                return std::unexpected(
                    Error::io(fmt::format("the response body names more than {} content codings", kMaxContentCodings)));
            }
            names.push_back(coding);
        }
    }
    if (names.empty()) return nullptr;
    std::vector<Stage> stages;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        auto coding = coding_named(*name);
        if (!coding) return std::unexpected(coding.error());
        Stage stage;
        stage.coding = std::move(*coding);
        stages.push_back(std::move(stage));
    }
    return std::unique_ptr<ContentDecoder>(new ContentDecoder(std::move(stages)));
}

bool ContentDecoder::wants_input() const {
    const Stage& first = stages_.front();
    return input_closed_ || first.offset == first.input.size();
}

void ContentDecoder::give(std::span<const std::uint8_t> input) {
    if (input_closed_ || input.empty()) return;
    Stage& first = stages_.front();
    first.input.assign(input.begin(), input.end());
    first.offset = 0;
    first.saw_input = true;
}

std::expected<std::size_t, Error> ContentDecoder::pull(std::size_t index, std::span<std::uint8_t> out) {
    Stage& stage = stages_[index];
    std::size_t produced = 0;
    while (produced < out.size() && !stage.coding->ended()) {
        std::span<const std::uint8_t> rest(stage.input.data() + stage.offset, stage.input.size() - stage.offset);
        auto step = stage.coding->step(rest, out.subspan(produced));
        if (!step) return std::unexpected(step.error());
        stage.offset += step->consumed;
        produced += step->produced;
        if (step->consumed != 0 || step->produced != 0) continue;
        // Input and room and still no progress: whatever this is, it is not the coded data.
        if (!rest.empty()) return std::unexpected(stage.coding->not_valid());
        if (index == 0) break;
        stage.input.resize(kDecodedChunkSize);
        stage.offset = 0;
        auto refilled = pull(index - 1, stage.input);
        stage.input.resize(refilled ? *refilled : 0);
        if (!refilled) return refilled;
        if (*refilled == 0) break;
        stage.saw_input = true;
    }
    if (stage.coding->ended()) {
        // Whatever follows the end, here or in the stages before, is no content.
        input_closed_ = true;
        stage.input = {};
        stage.offset = 0;
    }
    return produced;
}

std::expected<std::optional<Bytes>, Error> ContentDecoder::next(bool input_ended) {
    Bytes chunk(kDecodedChunkSize);
    auto produced = pull(stages_.size() - 1, chunk);
    if (!produced) return std::unexpected(produced.error());
    if (*produced > 0) {
        chunk.resize(*produced);
        return chunk;
    }
    if (input_ended) {
        for (const Stage& stage : stages_) {
            if (stage.saw_input && !stage.coding->complete()) {
                return std::unexpected(
                    Error::io(fmt::format("the response body ends inside its {} data", stage.coding->name())));
            }
        }
    }
    return std::nullopt;
}

}  // namespace qel_part_http::linux
