#include "qel_core/environment/image.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_core/tree/ops.hpp"

namespace qel_core::image {

namespace {

struct DecodeRequest {
    std::uint64_t image_id = 0;
    std::shared_ptr<ImageSource> source;
    DecodeCallback callback;
};

struct BytesRequest {
    std::shared_ptr<ResultSlot<BytesAnswer>> slot;
    BytesCallback callback;
};

void route_image_answer(EventKind kind, std::uint64_t key, const AnyValue& result);

struct ImagePart {
    ImagePart() {
        tree::settle_hooks().image_cycle_step = flush_releases;
        tree::install_hooks().fill_image_format_cache = [] { (void)image::capabilities(); };
        for (EventKind kind :
             {EventKind::ImageDecoded, EventKind::ImageEncoded, EventKind::DrawListRendered, EventKind::PdfExported}) {
            tree::set_app_event_route(kind, [kind](std::uint64_t, NativeEvent event) {
                const event::Keyed* keyed = event.as<event::Keyed>();
                if (keyed != nullptr) route_image_answer(kind, keyed->key, keyed->result);
            });
        }
    }

    qel::BorrowCell<std::vector<std::uint64_t>> release_queue{"qel: image release queue already borrowed"};
    qel::BorrowCell<std::map<std::uint64_t, DecodeRequest>> decodes{"qel: decode requests already borrowed"};
    qel::BorrowCell<std::map<std::uint64_t, DecodeRequest>> renders{"qel: render requests already borrowed"};
    qel::BorrowCell<std::map<std::uint64_t, BytesRequest>> encodes{"qel: encode requests already borrowed"};
    qel::BorrowCell<std::map<std::uint64_t, BytesRequest>> exports{"qel: export requests already borrowed"};
    std::uint64_t next_request_id = 1;
    std::uint64_t next_image_id = 1;
    // 0 false, 1 true, 2 not yet asked.
    std::array<std::uint8_t, 3> capabilities{2, 2, 2};
};

ImagePart& part() { return tree::TreeState::get().part<ImagePart>(); }

// Releases from destructors must not end the program when the tree call fails.
void release_quietly(std::uint64_t image_id) {
    if (std::optional<std::string> failure = qel::catch_all([image_id] { release(image_id); })) {
        QEL_LOG_WARN("qel_core::image", "native image {} not released: {}", image_id, *failure);
    }
}

template <class Request>
std::optional<Request> take_request(qel::BorrowCell<std::map<std::uint64_t, Request>>& requests, std::uint64_t id) {
    auto map = requests.borrow_mut();
    auto found = map->find(id);
    if (found == map->end()) return std::nullopt;
    Request request = std::move(found->second);
    map->erase(found);
    return request;
}

template <class Request>
void insert_request(qel::BorrowCell<std::map<std::uint64_t, Request>>& requests, std::uint64_t id, Request request) {
    std::optional<Request> replaced;
    {
        auto map = requests.borrow_mut();
        auto [slot, inserted] = map->try_emplace(id);
        if (!inserted) replaced = std::move(slot->second);
        slot->second = std::move(request);
    }
}

template <class Answer>
void store_and_wake(ResultSlot<Answer>& slot, Answer answer) {
    *slot.answer.borrow_mut() = std::move(answer);
    std::optional<present::TaskWaker> waker = std::exchange(*slot.waker.borrow_mut(), std::nullopt);
    if (waker) waker->wake();
}

void deliver_image_answer(qel::BorrowCell<std::map<std::uint64_t, DecodeRequest>>& requests, std::uint64_t request_id,
                          DecodeAnswer answer) {
    std::optional<DecodeRequest> request = take_request(requests, request_id);
    if (!request) return;
    if (request->callback) {
        request->callback(Decoded{request->image_id, std::move(answer)});
    } else if (request->source && !request->source->dropped) {
        store_and_wake(*request->source, Decoded{request->image_id, std::move(answer)});
    } else if (answer) {
        // Nobody will take it.
        release(request->image_id);
    }
}

void deliver_bytes_answer(qel::BorrowCell<std::map<std::uint64_t, BytesRequest>>& requests, std::uint64_t request_id,
                          BytesAnswer answer) {
    std::optional<BytesRequest> request = take_request(requests, request_id);
    if (!request) return;
    if (request->callback) {
        request->callback(std::move(answer));
    } else if (request->slot) {
        store_and_wake(*request->slot, std::move(answer));
    }
}

// Decodes and renders produce a native image, so the tree knows them by the image id.
std::optional<std::uint64_t> request_for_image(qel::BorrowCell<std::map<std::uint64_t, DecodeRequest>>& requests,
                                               std::uint64_t image_id) {
    auto map = requests.borrow_mut();
    for (const auto& [id, request] : *map) {
        if (request.image_id == image_id) return id;
    }
    return std::nullopt;
}

void route_image_answer(EventKind kind, std::uint64_t key, const AnyValue& result) {
    ImagePart& images = part();
    // An answer of another shape counts as a failure: no native image exists for it.
    auto image_answer = [&] {
        const DecodeAnswer* answer = result.get_if<DecodeAnswer>();
        return answer != nullptr ? *answer : DecodeAnswer(std::unexpected(ImageError::Failed));
    };
    auto bytes_answer = [&] {
        const BytesAnswer* answer = result.get_if<BytesAnswer>();
        return answer != nullptr ? *answer : BytesAnswer(std::unexpected(ImageError::Failed));
    };
    switch (kind) {
        case EventKind::ImageDecoded:
            if (auto request = request_for_image(images.decodes, key)) on_decoded(*request, image_answer());
            return;
        case EventKind::DrawListRendered:
            if (auto request = request_for_image(images.renders, key)) on_rendered(*request, image_answer());
            return;
        case EventKind::ImageEncoded:
            on_encoded(key, bytes_answer());
            return;
        case EventKind::PdfExported:
            on_exported(key, bytes_answer());
            return;
        default:
            return;
    }
}

}  // namespace

Image::Record::~Record() { release_quietly(id); }

Image::Image(std::uint64_t id, ImageInfo info) : record_(std::make_shared<const Record>(id, info)) {}

DecodeBytes::DecodeBytes(Bytes bytes) : source_(std::make_shared<ImageSource>()), bytes_(std::move(bytes)) {}

DecodeBytes::DecodeBytes(DecodeBytes&& other) noexcept
    : source_(std::move(other.source_)), bytes_(std::move(other.bytes_)), started_(other.started_) {}

DecodeBytes::~DecodeBytes() {
    if (!source_) return;
    std::optional<Decoded> untaken = std::exchange(*source_->answer.borrow_mut(), std::nullopt);
    if (untaken && untaken->answer) release_quietly(untaken->image_id);
    source_->dropped = true;
}

std::optional<std::expected<Image, ImageError>> DecodeBytes::poll(const present::TaskWaker& waker) {
    auto take = [this]() -> std::optional<std::expected<Image, ImageError>> {
        std::optional<Decoded> decoded = std::exchange(*source_->answer.borrow_mut(), std::nullopt);
        if (!decoded) return std::nullopt;
        if (!decoded->answer) return std::unexpected(decoded->answer.error());
        return Image(decoded->image_id, *decoded->answer);
    };
    if (auto ready = take()) return ready;
    if (!started_) {
        started_ = true;
        if (qel_core::supports(65) == tree::Support::NotOffered) return std::unexpected(ImageError::Unsupported);
        if (!bytes_) qel::panic("decode bytes");
        start_decode(std::exchange(bytes_, nullptr), source_);
        // The backend may answer during the call.
        if (auto ready = take()) return ready;
    }
    *source_->waker.borrow_mut() = waker;
    return std::nullopt;
}

DecodeBytes new_source(Bytes bytes) { return DecodeBytes(std::move(bytes)); }

std::optional<std::expected<Image, ImageError>> decode_bytes(DecodeBytes& future, const present::TaskWaker& waker) {
    return future.poll(waker);
}

std::uint64_t start_decode(Bytes bytes, std::shared_ptr<ImageSource> source, DecodeCallback callback) {
    ImagePart& images = part();
    std::uint64_t request_id = images.next_request_id++;
    std::uint64_t image_id = images.next_image_id++;
    if (!source) source = std::make_shared<ImageSource>();
    insert_request(images.decodes, request_id, DecodeRequest{image_id, std::move(source), std::move(callback)});
    tree::decode_image(bytes ? *bytes : std::vector<std::uint8_t>{}, image_id);
    return request_id;
}

RenderRequest expect_render(std::shared_ptr<ImageSource> slot, DecodeCallback callback) {
    ImagePart& images = part();
    RenderRequest request{images.next_request_id++, images.next_image_id++};
    insert_request(images.renders, request.request_id,
                   DecodeRequest{request.image_id, std::move(slot), std::move(callback)});
    return request;
}

std::uint64_t expect_encode(std::shared_ptr<ResultSlot<BytesAnswer>> slot, BytesCallback callback) {
    ImagePart& images = part();
    std::uint64_t id = images.next_request_id++;
    insert_request(images.encodes, id, BytesRequest{std::move(slot), std::move(callback)});
    return id;
}

std::uint64_t expect_export(std::shared_ptr<ResultSlot<BytesAnswer>> slot, BytesCallback callback) {
    ImagePart& images = part();
    std::uint64_t id = images.next_request_id++;
    insert_request(images.exports, id, BytesRequest{std::move(slot), std::move(callback)});
    return id;
}

void release(std::uint64_t image_id) {
    tree::TreeState* state = tree::TreeState::try_get();
    if (state == nullptr || !tree::has_tree()) return;
    if (!state->tree.borrowed) {
        tree::cancel_image_load(image_id);
        return;
    }
    state->part<ImagePart>().release_queue.borrow_mut()->push_back(image_id);
    state->dirty = true;
}

void flush_releases() {
    tree::TreeState* state = tree::TreeState::try_get();
    if (state == nullptr) return;
    ImagePart& images = state->part<ImagePart>();
    std::vector<std::uint64_t> queued;
    queued.swap(*images.release_queue.borrow_mut());
    for (std::uint64_t id : queued) {
        bool released = tree::tentative([id](tree::NativeTree& installed) {
                            installed.cancel_image_load(id);
                            return true;
                        }).has_value();
        if (!released) images.release_queue.borrow_mut()->push_back(id);
    }
}

void on_decoded(std::uint64_t request_id, DecodeAnswer answer) {
    deliver_image_answer(part().decodes, request_id, std::move(answer));
}

void on_rendered(std::uint64_t request_id, DecodeAnswer answer) {
    deliver_image_answer(part().renders, request_id, std::move(answer));
}

void on_encoded(std::uint64_t request_id, BytesAnswer answer) {
    deliver_bytes_answer(part().encodes, request_id, std::move(answer));
}

void on_exported(std::uint64_t request_id, BytesAnswer answer) {
    deliver_bytes_answer(part().exports, request_id, std::move(answer));
}

std::array<bool, 3> capabilities() {
    ImagePart& images = part();
    auto as_bools = [](const std::array<std::uint8_t, 3>& cache) {
        return std::array<bool, 3>{cache[0] == 1, cache[1] == 1, cache[2] == 1};
    };
    if (images.capabilities[0] != 2) return as_bools(images.capabilities);
    auto asked = tree::tentative([](tree::NativeTree& installed) {
        bool first = installed.supports(68) != tree::Support::NotOffered;
        bool second = installed.supports(69) != tree::Support::NotOffered;
        bool png = false;
        if (first) {
            std::vector<std::uint8_t> formats = installed.image_format_codes();
            const auto png_code = static_cast<std::uint8_t>(qel_spec::ImageFormat::Png);
            png = std::find(formats.begin(), formats.end(), png_code) != formats.end();
        }
        return std::array<std::uint8_t, 3>{std::uint8_t(first), std::uint8_t(second), std::uint8_t(png)};
    });
    if (!asked) return {false, false, false};
    images.capabilities = *asked;
    return as_bools(images.capabilities);
}

}  // namespace qel_core::image
