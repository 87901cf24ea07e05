#include "qel_part_http/fetch.hpp"

namespace qel_part_http {

std::optional<std::expected<Head, Error>> HeadStep::poll(const qel_core::present::TaskWaker& waker) {
    return transfer_.poll_head([waker] { waker.wake(); });
}

std::optional<BodyStream::Chunk> ChunkStep::poll(const qel_core::present::TaskWaker& waker) {
    return body_.poll_chunk([waker] { waker.wake(); });
}

qel_core::present::Future<std::expected<Response, Error>> fetch(Request request, std::uint64_t limit) {
    return fetch_with(Client::shared(), std::move(request), limit);
}

qel_core::present::Future<std::expected<Response, Error>> fetch_with(std::shared_ptr<const Client> client,
                                                                     Request request, std::uint64_t limit) {
    const bool is_head = request.method == Method::HEAD;
    Transfer transfer = client->send(std::move(request));
    HeadStep head_step(transfer);
    std::expected<Head, Error> head = co_await head_step;
    if (!head) co_return std::unexpected(head.error());

    const bool expects_body = !is_head && head->status != 204 && head->status != 304;
    if (expects_body && head->content_length && *head->content_length > limit) {
        head->body.cancel();
        co_return std::unexpected(Error::body_too_large(limit));
    }
    Bytes body;
    ChunkStep chunk_step(head->body);
    for (;;) {
        BodyStream::Chunk chunk = co_await chunk_step;
        if (auto* bytes = std::get_if<Bytes>(&chunk)) {
            if (bytes->size() > limit - body.size()) {
                head->body.cancel();
                co_return std::unexpected(Error::body_too_large(limit));
            }
            body.insert(body.end(), bytes->begin(), bytes->end());
        } else if (auto* error = std::get_if<Error>(&chunk)) {
            co_return std::unexpected(std::move(*error));
        } else {
            break;
        }
    }
    Response response;
    response.metrics = head->body.metrics();
    response.headers = std::move(head->headers);
    response.body = std::move(body);
    response.url = std::move(head->url);
    response.status = head->status;
    co_return response;
}

}  // namespace qel_part_http
