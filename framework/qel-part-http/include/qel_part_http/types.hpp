#pragma once
// The value types of the HTTP client: what a caller asks for (`Request`), what it gets back
// (`Head` while the body streams, `Response` once it has all arrived), how failures read
// (`Error`), cache validators, and the prepared form a transport works from (`WireRequest`).
// They are plain values, built on the caller's thread and copied for every attempt of an exchange.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qel_part_http {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;
using Header = std::pair<std::string, std::string>;
using Headers = std::vector<Header>;
// Absent is a distinct state wherever a duration is optional; never zero.
using Duration = std::chrono::nanoseconds;

enum class Method : std::uint8_t {
    GET = 0,
    POST = 1,
    PUT = 2,
    DELETE = 3,
    PATCH = 4,
    HEAD = 5,
    OPTIONS = 6,
    PROPFIND = 7,
    PROPPATCH = 8,
    MKCOL = 9,
    COPY = 10,
    MOVE = 11,
    LOCK = 12,
    UNLOCK = 13,
    REPORT = 14,
};

// The upper-case wire text.
std::string_view method_text(Method method);

enum class PathCondition : std::uint8_t { Expensive = 0, Constrained = 1 };
std::string_view path_condition_text(PathCondition condition);

class Error {
public:
    enum class Kind : std::uint8_t {
        BadUrl = 0,
        Timeout = 1,
        Dns = 2,
        Connect = 3,
        NetworkRestricted = 4,
        Tls = 5,
        Io = 6,
        Cancelled = 7,
        Unsupported = 8,
        TooManyRedirects = 9,
        Status = 10,
        BodyTooLarge = 11,
    };

    static Error bad_url(std::string url) { return Error(Kind::BadUrl, std::move(url)); }
    static Error timeout() { return Error(Kind::Timeout); }
    static Error dns() { return Error(Kind::Dns); }
    static Error connect() { return Error(Kind::Connect); }
    static Error network_restricted(PathCondition condition);
    static Error tls(std::string message) { return Error(Kind::Tls, std::move(message)); }
    static Error io(std::string message) { return Error(Kind::Io, std::move(message)); }
    static Error cancelled() { return Error(Kind::Cancelled); }
    static Error unsupported() { return Error(Kind::Unsupported); }
    static Error too_many_redirects() { return Error(Kind::TooManyRedirects); }
    static Error status(std::uint16_t code);
    static Error body_too_large(std::uint64_t limit);

    Kind kind() const { return kind_; }
    // The URL of `BadUrl`, the message of `Tls` and `Io`; empty otherwise.
    const std::string& text() const { return text_; }
    PathCondition condition() const { return condition_; }
    std::uint16_t status_code() const { return status_; }
    std::uint64_t limit() const { return limit_; }

    friend bool operator==(const Error&, const Error&) = default;

private:
    explicit Error(Kind kind, std::string text = {}) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
    PathCondition condition_ = PathCondition::Expensive;
    std::uint16_t status_ = 0;
    std::uint64_t limit_ = 0;
};

// The display text ("bad url: {}", "request timed out", ...).
std::string error_message(const Error& error);
// The debug form: the variant name with its payload, e.g. `BodyTooLarge { limit: 10 }`.
std::string error_debug(const Error& error);

// A body source read once, by whichever attempt takes it out of its slot first. `read` fills the
// front of `buffer` and answers the count, 0 at the end, or a message when reading failed.
class BodyReader {
public:
    virtual ~BodyReader() = default;
    virtual std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer) = 0;
};

struct ReaderSlot {
    std::mutex mutex;
    std::unique_ptr<BodyReader> reader;
};
using SharedReader = std::shared_ptr<ReaderSlot>;
SharedReader make_reader_slot(std::unique_ptr<BodyReader> reader);

struct FormPart {
    // Bytes, or a file read when the body is sent.
    std::variant<Bytes, std::filesystem::path> content;
    std::string name;
    std::optional<std::string> filename;
    std::optional<std::string> content_type;
};

struct EmptyBody {};
struct SharedBody {
    SharedBytes bytes;
};
struct FileBody {
    std::filesystem::path path;
};
struct StreamBody {
    std::optional<std::uint64_t> length;
    SharedReader reader;
};
struct MultipartBody {
    std::string boundary;
    std::vector<FormPart> parts;
};
using Body = std::variant<EmptyBody, SharedBody, FileBody, StreamBody, MultipartBody>;

// Receives the upload progress reports of one exchange, on the thread that delivers events.
class ProgressObserver {
public:
    virtual ~ProgressObserver() = default;
    virtual void upload_progress(std::optional<std::uint64_t> total, std::uint64_t sent) = 0;
};

struct Request {
    // Trimmed and parsed only when the request is prepared.
    std::string url;
    Headers headers;
    std::vector<std::string> subprotocols;
    Body body = EmptyBody{};
    std::optional<Duration> timeout;
    std::optional<Duration> deadline;
    std::shared_ptr<ProgressObserver> observer;
    bool allow_expensive = true;
    bool allow_constrained = true;
    Method method = Method::GET;
    // Carried unchanged into the wire request; nothing here reads them.
    std::optional<std::uint32_t> service_class;
    bool assumes_http3 = false;

    explicit Request(std::string target) : url(std::move(target)) {}

    // Appends one pair; no validation, no replacement.
    Request& header(std::string_view name, std::string_view value);
    // Makes a GET or HEAD conditional on the validators (other methods are left unchanged).
    Request& conditional(const struct Validators& validators);
};

struct Metrics {
    std::optional<std::uint64_t> bytes_sent;
    std::optional<std::uint64_t> bytes_received;
    std::optional<std::string> protocol;
    std::optional<std::string> remote_address;
    std::optional<Duration> dns;
    std::optional<Duration> connect;
    std::optional<Duration> tls;
    std::optional<Duration> first_byte;
    std::optional<Duration> total;
    std::optional<bool> reused;
    // Set by the exchange: the redirects followed before this transfer.
    std::uint32_t redirects = 0;

    friend bool operator==(const Metrics&, const Metrics&) = default;
};

struct Response {
    std::optional<Metrics> metrics;
    Headers headers;
    Bytes body;
    std::string url;
    std::uint16_t status = 0;

    // The first header whose name matches with ASCII letters folded.
    std::optional<std::string> header(std::string_view name) const;
};

struct Validators {
    std::optional<std::string> etag;
    std::optional<std::string> last_modified;

    static Validators from_response(const Response& response, const Validators& previous);
    bool is_empty() const;
};

// 1 to 8192 bytes after trimming, no control bytes.
bool validator_usable(std::string_view value);

struct NoWireBody {};
struct FileWireBody {
    std::filesystem::path path;
    std::uint64_t length = 0;
};
using WireBody = std::variant<NoWireBody, SharedBody, FileWireBody, StreamBody>;

// The known length of a wire body: 0 for none, the stream's declared length or 0 when unknown.
std::uint64_t wire_body_length(const WireBody& body);

struct WireRequest {
    std::string method;
    std::string url;
    Headers headers;
    std::vector<std::string> subprotocols;
    WireBody body = NoWireBody{};
    std::optional<std::uint32_t> service_class;
    Duration timeout{};
    bool allow_expensive = true;
    bool allow_constrained = true;
    bool assumes_http3 = false;
};

// ASCII-only case folding, as header names compare everywhere in the client.
bool ascii_iequals(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view text);
// Trims Unicode white space (UTF-8) from both ends.
std::string_view trim(std::string_view text);
// The value of the first header named `name` (ASCII case-insensitive).
const std::string* find_header(const Headers& headers, std::string_view name);

// Keep-if tests for a header list's retain operation.
bool header_is_not_conditional(const Header& header);
bool header_is_not_content(const Header& header);
bool header_is_not_credential(const Header& header);

}  // namespace qel_part_http
