#pragma once
// Fetching a whole response from a task: the request goes out on the shared client and the
// body is collected under a byte limit.
//
//   std::expected<Response, Error> feed = co_await qel_part_http::fetch(std::move(request), 1 << 20);

#include "qel_part_http/client.hpp"
#include "qel_core/tasks/future.hpp"

#include <cstdint>
#include <expected>
#include <memory>

namespace qel_part_http {

// Waits for a transfer's head.
class HeadStep {
public:
    explicit HeadStep(Transfer& transfer) : transfer_(transfer) {}
    std::optional<std::expected<Head, Error>> poll(const qel_core::present::TaskWaker& waker);

private:
    Transfer& transfer_;
};

// Waits for the next piece of a body.
class ChunkStep {
public:
    explicit ChunkStep(BodyStream& body) : body_(body) {}
    std::optional<BodyStream::Chunk> poll(const qel_core::present::TaskWaker& waker);

private:
    BodyStream& body_;
};

// `limit` bounds the body, whether its length was announced or only counted: more is
// `BodyTooLarge`. HEAD requests and 204 and 304 answers have no body to collect.
qel_core::present::Future<std::expected<Response, Error>> fetch(Request request, std::uint64_t limit);
// The same over a client of the caller's.
qel_core::present::Future<std::expected<Response, Error>> fetch_with(std::shared_ptr<const Client> client,
                                                                     Request request, std::uint64_t limit);

}  // namespace qel_part_http
