#include "qel_part_http/client.hpp"

#include <algorithm>

#include "exchange.hpp"
#include "qel_async/timers.hpp"
#include "qel_part_http/linux.hpp"

namespace qel_part_http {

BodyStream::BodyStream(std::shared_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}

BodyStream::BodyStream(BodyStream&& other) noexcept
    : exchange_(std::move(other.exchange_)), done_(std::exchange(other.done_, true)) {}

BodyStream& BodyStream::operator=(BodyStream&& other) noexcept {
    if (this != &other) {
        cancel();
        exchange_ = std::move(other.exchange_);
        done_ = std::exchange(other.done_, true);
    }
    return *this;
}

BodyStream::~BodyStream() { cancel(); }

std::optional<BodyStream::Chunk> BodyStream::poll_chunk(const Waker& waker) {
    if (!exchange_) return Chunk(End{});
    std::optional<Chunk> chunk = exchange_->poll_chunk(waker);
    if (chunk && !std::holds_alternative<Bytes>(*chunk)) done_ = true;
    return chunk;
}

std::optional<Metrics> BodyStream::metrics() const { return exchange_ ? exchange_->metrics() : std::nullopt; }

void BodyStream::cancel() {
    if (exchange_ && !done_) exchange_->cancel();
    done_ = true;
}

Transfer::Transfer(std::shared_ptr<Exchange> exchange, std::shared_ptr<Channel> channel)
    : exchange_(std::move(exchange)), channel_(std::move(channel)) {}

Transfer::~Transfer() {
    if (exchange_ && !head_received_) exchange_->cancel();
}

std::optional<std::expected<Head, Error>> Transfer::poll_head(const Waker& waker) {
    std::optional<std::expected<HeadData, Error>> value;
    {
        std::lock_guard lock(channel_->mutex);
        if (channel_->value) {
            value = std::exchange(channel_->value, std::nullopt);
        } else if (channel_->closed) {
            value = std::unexpected(Error::cancelled());
        } else {
            channel_->waker = waker;
            return std::nullopt;
        }
    }
    head_received_ = true;
    if (!*value) return std::unexpected(std::move(value->error()));
    HeadData& data = **value;
    return Head{data.content_length, std::move(data.headers), std::move(data.url), data.status, BodyStream(exchange_)};
}

std::shared_ptr<const Client> ClientConfig::build() const {
    auto client = std::shared_ptr<Client>(new Client());
    TransportSettings& settings = client->settings_;
    settings.identity = identity;
    settings.total_timeout = deadline;
    settings.redirect_policy = redirect_policy;
    settings.timeout = timeout;
    settings.keeps_cookies = false;
    settings.has_challenge_hook = challenge_hook != nullptr;
    settings.has_trust_checks = !pins.empty() || trust_hook != nullptr;

    TransportCapabilities capabilities = transport ? transport->capabilities() : linux::libcurl_capabilities();
    ClientSnapshot& base = client->base_;
    if (const auto* jar = std::get_if<std::shared_ptr<CookieJar>>(&cookies)) {
        base.jar = *jar;
    } else if (std::holds_alternative<Automatic>(cookies)) {
        client->automatic_cookies_ = true;
        if (!capabilities.keeps_own_cookies()) base.jar = std::make_shared<CookieJar>();
    }
    if (transport) {
        base.transport = transport;
    } else {
        client->network_ = network ? network : Network::shared_default();
        base.transport = linux::make_curl_transport(settings);
    }
    base.default_headers = default_headers;
    base.pins = pins;
    base.identity = identity;
    base.redirect_policy = redirect_policy;
    base.timeout = timeout;
    base.hook_timeout = hook_timeout;
    base.deadline = deadline;
    base.redirect_hook = redirect_hook;
    base.challenge_hook = challenge_hook;
    base.trust_hook = trust_hook;
    base.capabilities = base.transport->capabilities();
    return client;
}

std::shared_ptr<const Client> Client::shared() {
    static const std::shared_ptr<const Client> client = [] {
        ClientConfig config;
        config.cookies = ClientConfig::Disabled{};
        auto built = config.build();
        const_cast<Client&>(*built).settings_.shares_connections = false;
        return built;
    }();
    return client;
}

ClientSnapshot Client::snapshot_for(const Request& request) const {
    ClientSnapshot snapshot = base_;
    if (network_) {
        TransportChoice choice =
            select_transport(*network_, settings_, *cache_, method_text(request.method), request.url);
        snapshot.transport = choice.transport;
        snapshot.timers = choice.timers;
    } else {
        snapshot.transport =
            std::make_shared<RecordingTransport>(base_.transport, Network::shared_default()->activity(), false);
    }
    snapshot.capabilities = snapshot.transport->capabilities();
    if (!base_.jar && automatic_cookies_ && !snapshot.capabilities.keeps_own_cookies()) snapshot.jar = spare_jar_;
    return snapshot;
}

Transfer Client::send(Request request) const {
    auto channel = std::make_shared<Transfer::Channel>();
    auto snapshot = std::make_shared<const ClientSnapshot>(snapshot_for(request));
    std::optional<Duration> deadline = request.deadline ? request.deadline : snapshot->deadline;
    const TransportCapabilities& capabilities = snapshot->capabilities;
    bool refused =
        (snapshot->redirect_hook && snapshot->redirect_policy.follow_max && !capabilities.surfaces_redirects()) ||
        ((!snapshot->pins.empty() || snapshot->trust_hook) && !capabilities.surfaces_server_trust()) ||
        (snapshot->identity && !capabilities.client_identity());
    auto exchange = std::make_shared<Exchange>(snapshot, std::move(request), channel);
    if (refused) {
        exchange->fail(Error::unsupported());
        return Transfer(std::move(exchange), std::move(channel));
    }
    if (deadline) {
        std::weak_ptr<Exchange> weak = exchange;
        auto expire = [weak] {
            if (auto alive = weak.lock()) alive->fail(Error::timeout());
        };
        if (snapshot->timers) {
            snapshot->timers->schedule(*deadline, expire);
        } else {
            exchange->keep_deadline_timer(qel_async::register_timer(*deadline, expire));
        }
    }
    Exchange::begin_attempt(exchange);
    return Transfer(std::move(exchange), std::move(channel));
}

Request redirect_request(const Request& request, std::uint16_t status, const Url& old_url, const Url& new_url) {
    Request next = request;
    next.url = new_url.serialize();
    bool to_get = ((status == 301 || status == 302) && request.method == Method::POST) ||
                  (status == 303 && request.method != Method::HEAD);
    if (to_get) {
        next.method = Method::GET;
        next.body = EmptyBody{};
        std::erase_if(next.headers, [](const Header& header) { return !header_is_not_content(header); });
    }
    auto origin_of = [](const Url& url) { return std::tuple(url.scheme(), url.host(), url.port_or_default()); };
    if (origin_of(old_url) != origin_of(new_url)) {
        std::erase_if(next.headers, [](const Header& header) { return !header_is_not_credential(header); });
    }
    return next;
}

namespace {

// One DER element: its tag, where its content starts and ends, and where the whole element ends.
struct DerElement {
    std::uint8_t tag = 0;
    std::size_t content = 0;
    std::size_t end = 0;
};

std::optional<DerElement> read_der(std::span<const std::uint8_t> data, std::size_t at, std::size_t limit) {
    if (at + 2 > limit) return std::nullopt;
    DerElement element;
    element.tag = data[at];
    std::uint8_t first = data[at + 1];
    std::size_t length = 0;
    std::size_t position = at + 2;
    if (first < 0x80) {
        length = first;
    } else if (first >= 0x81 && first <= 0x84) {
        std::size_t count = first - 0x80u;
        if (position + count > limit) return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | data[position + i];
        position += count;
    } else {
        return std::nullopt;
    }
    if (length > limit - position) return std::nullopt;
    element.content = position;
    element.end = position + length;
    return element;
}

}  // namespace

std::optional<std::array<std::uint8_t, 32>> spki_pin(std::span<const std::uint8_t> certificate) {
    auto outer = read_der(certificate, 0, certificate.size());
    if (!outer || outer->tag != 0x30 || outer->end - outer->content < 2) return std::nullopt;
    auto tbs = read_der(certificate, outer->content, outer->end);
    if (!tbs || tbs->tag != 0x30) return std::nullopt;
    std::size_t at = tbs->content;
    auto element = read_der(certificate, at, tbs->end);
    if (element && element->tag == 0xA0) at = element->end;
    for (int skip = 0; skip < 5; ++skip) {
        element = read_der(certificate, at, tbs->end);
        if (!element) return std::nullopt;
        at = element->end;
    }
    auto spki = read_der(certificate, at, tbs->end);
    if (!spki || spki->tag != 0x30) return std::nullopt;
    auto digest = digest_hash("SHA-256",
                              std::string_view(reinterpret_cast<const char*>(certificate.data() + at), spki->end - at));
    if (!digest) return std::nullopt;
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < 32; ++i)
        bytes[i] = static_cast<std::uint8_t>(std::stoi(digest->substr(2 * i, 2), nullptr, 16));
    return bytes;
}

}  // namespace qel_part_http
