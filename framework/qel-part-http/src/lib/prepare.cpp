#include "qel_part_http/prepare.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/core.h>

#include "qel_part_http/auth.hpp"
#include "qel_part_http/url.hpp"

namespace qel_part_http {

namespace {

class BytesReader final : public BodyReader {
public:
    explicit BytesReader(Bytes bytes) : bytes_(std::move(bytes)) {}
    std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer) override {
        std::size_t count = std::min(buffer.size(), bytes_.size() - offset_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_), count, buffer.begin());
        offset_ += count;
        return count;
    }

private:
    Bytes bytes_;
    std::size_t offset_ = 0;
};

class FileReader final : public BodyReader {
public:
    explicit FileReader(int fd) : fd_(fd) {}
    ~FileReader() override { ::close(fd_); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer) override {
        for (;;) {
            ssize_t count = ::read(fd_, buffer.data(), buffer.size());
            if (count >= 0) return static_cast<std::size_t>(count);
            if (errno != EINTR) return std::unexpected(std::string(std::strerror(errno)));
        }
    }

private:
    int fd_;
};

// Readers read one after the other.
class ChainReader final : public BodyReader {
public:
    explicit ChainReader(std::vector<std::unique_ptr<BodyReader>> readers) : readers_(std::move(readers)) {}
    std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer) override {
        while (index_ < readers_.size()) {
            auto count = readers_[index_]->read(buffer);
            if (!count || *count > 0) return count;
            ++index_;
        }
        return 0;
    }

private:
    std::vector<std::unique_ptr<BodyReader>> readers_;
    std::size_t index_ = 0;
};

bool host_is_loopback(std::string_view host) {
    while (host.ends_with('.')) host.remove_suffix(1);
    if (ascii_iequals(host, "localhost")) return true;
    if (host == "[::1]") return true;
    if (!host_is_ip_address(host) || host.starts_with('[')) return false;
    return host.starts_with("127.");
}

std::string escape_form_field(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out;
}

std::expected<WireBody, Error> encode_multipart(const MultipartBody& multipart, Headers& headers) {
    std::vector<std::unique_ptr<BodyReader>> readers;
    std::uint64_t total = 0;
    auto add_bytes = [&](std::string_view text) {
        total += text.size();
        readers.push_back(std::make_unique<BytesReader>(Bytes(text.begin(), text.end())));
    };
    for (const FormPart& part : multipart.parts) {
        std::string head = fmt::format("--{}\r\nContent-Disposition: form-data; name=\"{}\"", multipart.boundary,
                                       escape_form_field(part.name));
        if (part.filename) head += fmt::format("; filename=\"{}\"", escape_form_field(*part.filename));
        head += "\r\n";
        if (part.content_type) head += fmt::format("Content-Type: {}\r\n", *part.content_type);
        head += "\r\n";
        add_bytes(head);
        if (const auto* bytes = std::get_if<Bytes>(&part.content)) {
            total += bytes->size();
            readers.push_back(std::make_unique<BytesReader>(*bytes));
        } else {
            const auto& path = std::get<std::filesystem::path>(part.content);
            int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return std::unexpected(Error::io(std::strerror(errno)));
            struct stat info {};
            if (::fstat(fd, &info) != 0) {
                int saved = errno;
                ::close(fd);
                return std::unexpected(Error::io(std::strerror(saved)));
            }
            total += static_cast<std::uint64_t>(info.st_size);
            readers.push_back(std::make_unique<FileReader>(fd));
        }
        add_bytes("\r\n");
    }
    add_bytes(fmt::format("--{}--\r\n", multipart.boundary));
    if (!find_header(headers, "content-type")) {
        headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + multipart.boundary);
    }
    return StreamBody{total, make_reader_slot(std::make_unique<ChainReader>(std::move(readers)))};
}

}  // namespace

bool is_loopback_host(const Url& url) { return host_is_loopback(url.host()); }

std::expected<WireRequest, Error> prepare_request(const ClientSnapshot& client, const Request& request,
                                                  bool allow_websocket) {
    auto bad_url = [&] { return std::unexpected(Error::bad_url(request.url)); };
    std::optional<Url> url = Url::parse(trim(request.url));
    if (!url) return bad_url();
    const std::string& scheme = url->scheme();
    bool scheme_allowed =
        allow_websocket ? (scheme == "ws" || scheme == "wss") : (scheme == "http" || scheme == "https");
    if (!scheme_allowed || !url->has_host() || url->host().empty()) return bad_url();

    if (!(request.allow_expensive && request.allow_constrained) && !is_loopback_host(*url) && client.transport) {
        PathStatus status = client.transport->path_status();
        if (status.expensive == true && !request.allow_expensive) {
            return std::unexpected(Error::network_restricted(PathCondition::Expensive));
        }
        if (status.constrained == true && !request.allow_constrained) {
            return std::unexpected(Error::network_restricted(PathCondition::Constrained));
        }
    }

    WireRequest wire;
    for (const Header& header : client.default_headers) {
        bool overridden = std::ranges::any_of(
            request.headers, [&](const Header& own) { return ascii_iequals(own.first, header.first); });
        if (!overridden) wire.headers.push_back(header);
    }
    wire.headers.insert(wire.headers.end(), request.headers.begin(), request.headers.end());
    // A line break in a header would let the caller's text start a header of its own.
    for (const Header& header : wire.headers) {
        if (!header_safe(header.first) || !header_safe(header.second)) {
            return std::unexpected(
                Error::io(fmt::format("the header {:?} holds a line break or NUL byte", header.first)));
        }
    }
    if (client.jar && !find_header(wire.headers, "cookie")) {
        if (std::optional<std::string> cookies = cookie_header(*client.jar, *url)) {
            wire.headers.emplace_back("Cookie", std::move(*cookies));
        }
    }

    if (std::holds_alternative<EmptyBody>(request.body)) {
        wire.body = NoWireBody{};
    } else if (const auto* shared = std::get_if<SharedBody>(&request.body)) {
        wire.body = *shared;
    } else if (const auto* file = std::get_if<FileBody>(&request.body)) {
        std::error_code error;
        std::uintmax_t size = std::filesystem::file_size(file->path, error);
        if (error) return std::unexpected(Error::io(error.message()));
        wire.body = FileWireBody{file->path, size};
    } else if (const auto* stream = std::get_if<StreamBody>(&request.body)) {
        wire.body = *stream;
    } else {
        auto encoded = encode_multipart(std::get<MultipartBody>(request.body), wire.headers);
        if (!encoded) return std::unexpected(encoded.error());
        wire.body = std::move(*encoded);
    }

    wire.method = std::string(method_text(request.method));
    wire.url = url->serialize();
    wire.subprotocols = request.subprotocols;
    wire.service_class = request.service_class;
    wire.timeout = request.timeout.value_or(client.timeout);
    wire.allow_expensive = request.allow_expensive;
    wire.allow_constrained = request.allow_constrained;
    wire.assumes_http3 = request.assumes_http3;
    return wire;
}

}  // namespace qel_part_http
