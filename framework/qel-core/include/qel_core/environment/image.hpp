#pragma once
// Encoded image bytes become an `Image` backed by a native image of the backend, and every native
// image is released exactly when nothing refers to it any more. Decoding is asynchronous by
// contract: the tree is asked (`decode_image`, keyed by the image id) and the answer comes back as
// event 39, routed by the settle pass to the waiting future:
//
//   std::expected<Image, ImageError> sprite = co_await qel_core::image::new_source(bytes);
//
// The answers of the other image operations (encode, render a draw list, export a PDF) are routed
// to their requesters here too. Releases asked for while the tree is busy wait for the next
// settle pass.

#include "qel_spec/platform.hpp"
#include "qel/borrow_cell.hpp"
#include "qel_core/tasks/future.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qel_core::image {

struct ImageInfo {
    double width = 0;
    double height = 0;
    double scale = 1;
    // The format sniffed from the bytes.
    qel_spec::ImageFormat format = qel_spec::ImageFormat::Unknown;
    bool has_alpha = false;
    friend bool operator==(const ImageInfo&, const ImageInfo&) = default;
};

// Why an image operation answered without an image or bytes: the bytes did not decode, a render
// failed or the answer could not be read (`Failed`); an image or document could not be written
// (`WriteFailed`); the backend offers no images (`Unsupported`); no image is kept under the id
// (`UnknownImage`).
enum class ImageError : std::uint8_t { Failed = 0, WriteFailed = 1, Unsupported = 2, UnknownImage = 3 };

// A decode or render answer; the backend sends it boxed in an `AnyValue`, keyed by the image id
// (events 39 and 41). The native image exists only for a successful answer.
using DecodeAnswer = std::expected<ImageInfo, ImageError>;
// An encode or export answer (bytes or an error), keyed by the request id (events 40, 42).
using BytesAnswer = std::expected<std::vector<std::uint8_t>, ImageError>;

// The bytes handed in; produced on worker threads, so shared thread-safely.
using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// A decoded image. Copies share it; the last one releases the native image.
class Image {
public:
    // Takes over the native image of that id.
    Image(std::uint64_t id, ImageInfo info);
    std::uint64_t id() const { return record_->id; }
    const ImageInfo& info() const { return record_->info; }
    friend bool operator==(const Image& a, const Image& b) { return a.id() == b.id(); }

private:
    struct Record {
        Record(std::uint64_t id, ImageInfo info) : id(id), info(info) {}
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;
        ~Record();
        std::uint64_t id;
        ImageInfo info;
    };
    std::shared_ptr<const Record> record_;
};

// An answer with the id of the native image it describes.
struct Decoded {
    std::uint64_t image_id = 0;
    DecodeAnswer answer;
};
using DecodeCallback = std::move_only_function<void(Decoded)>;
using BytesCallback = std::move_only_function<void(BytesAnswer)>;

// Where an answer waits for the future that asked.
template <class Answer>
struct ResultSlot {
    qel::BorrowCell<std::optional<Answer>> answer{"qel: image answer already borrowed"};
    qel::BorrowCell<std::optional<present::TaskWaker>> waker{"qel: image waker already borrowed"};
    // The future is gone: a late image answer is released at once.
    bool dropped = false;
};
using ImageSource = ResultSlot<Decoded>;

// The future of one decode (its poll is `decode_bytes`).
class DecodeBytes {
public:
    explicit DecodeBytes(Bytes bytes);
    DecodeBytes(DecodeBytes&& other) noexcept;
    DecodeBytes& operator=(DecodeBytes&&) = delete;
    DecodeBytes(const DecodeBytes&) = delete;
    DecodeBytes& operator=(const DecodeBytes&) = delete;
    // An answer nobody took is released; a later one will be released on arrival.
    ~DecodeBytes();

    std::optional<std::expected<Image, ImageError>> poll(const present::TaskWaker& waker);

private:
    std::shared_ptr<ImageSource> source_;
    Bytes bytes_;
    bool started_ = false;
};

DecodeBytes new_source(Bytes bytes);
std::optional<std::expected<Image, ImageError>> decode_bytes(DecodeBytes& future, const present::TaskWaker& waker);

// Registers a decode request and asks the tree; answers the request id. The answer goes to the
// callback when there is one, else into the source.
std::uint64_t start_decode(Bytes bytes, std::shared_ptr<ImageSource> source, DecodeCallback callback = nullptr);

// Registers the request of a render, encode or export that the caller then issues with the key
// returned (a render's key is its image id, the others' their request id).
struct RenderRequest {
    std::uint64_t request_id = 0;
    std::uint64_t image_id = 0;
};
RenderRequest expect_render(std::shared_ptr<ImageSource> slot, DecodeCallback callback = nullptr);
std::uint64_t expect_encode(std::shared_ptr<ResultSlot<BytesAnswer>> slot, BytesCallback callback = nullptr);
std::uint64_t expect_export(std::shared_ptr<ResultSlot<BytesAnswer>> slot, BytesCallback callback = nullptr);

// Releases a native image now, or after the tree call under way.
void release(std::uint64_t image_id);
// The first step of every settle cycle.
void flush_releases();

// Answers by request id; an unknown id is dropped.
void on_decoded(std::uint64_t request_id, DecodeAnswer answer);
void on_rendered(std::uint64_t request_id, DecodeAnswer answer);
void on_encoded(std::uint64_t request_id, BytesAnswer answer);
void on_exported(std::uint64_t request_id, BytesAnswer answer);

// Whether the tree supports features 68 and 69 and can encode PNG; asked once, when the tree is
// installed (all false without a tree, and then asked again next time).
std::array<bool, 3> capabilities();

}  // namespace qel_core::image
