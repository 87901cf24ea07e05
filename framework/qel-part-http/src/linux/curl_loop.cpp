// The worker loop: commands in, libcurl driven, events out. Everything here runs on the worker
// thread.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/core.h>

#include "content_decoding.hpp"
#include "curl_worker.hpp"
#include "qel/log.hpp"
#include "qel/panic.hpp"
#include "qel/utf8.hpp"
#include "qel_part_http/linux.hpp"

namespace qel_part_http::linux {

namespace {

const char* const kWsClosed = "the WebSocket is closed";
constexpr std::string_view kCurlLogTarget = "qel_part_http::linux";

struct ActiveTransfer {
    struct OutFrame {
        std::optional<WsMessage> message;
        std::uint16_t close_code = 0;
        std::string close_reason;
        WsCompletion completion;
    };

    std::string request_url;
    Headers headers;
    Bytes message;
    std::deque<OutFrame> send_queue;
    std::optional<std::string> protocol;
    // Upload source: shared bytes with an offset, an open file, or a reader.
    SharedBytes upload_bytes;
    std::uint64_t upload_offset = 0;
    int upload_fd = -1;
    std::unique_ptr<BodyReader> upload_reader;
    const LibCurl* library = nullptr;
    void* easy = nullptr;
    CurlSlist* header_list = nullptr;
    HttpSink http_sink;
    WsSink ws_sink;
    // Undoes the response's content codings when the request asked for them (Accept-Encoding);
    // libcurl hands over the body as sent.
    std::unique_ptr<ContentDecoder> decoder;
    // Why the body cannot be handed over; reported once a body byte was refused for it.
    std::optional<Error> failure;
    // Kept when libcurl is done while decoded content still waits for credit.
    std::optional<Metrics> final_metrics;
    std::uint64_t upload_reported = 0;
    std::uint32_t credit = 0;
    int socket = -1;
    unsigned frame_flags = 0;
    std::uint16_t status = 0;
    bool is_websocket = false;
    bool decodes_body = false;
    bool body_refused = false;
    bool in_multi = false;
    bool head_delivered = false;
    bool paused = false;
    bool open = false;

    ActiveTransfer() = default;
    ActiveTransfer(const ActiveTransfer&) = delete;
    ActiveTransfer& operator=(const ActiveTransfer&) = delete;
    ~ActiveTransfer() {
        if (header_list != nullptr) library->slist_free_all(header_list);
        if (easy != nullptr) library->easy_cleanup(easy);
        if (upload_fd >= 0) ::close(upload_fd);
    }
};

void deliver_event(const HttpSink& sink, HttpEvent event) {
    if (sink) (*sink)(std::move(event));
}

// Takes the WebSocket sink out, delivers the closing event to it, and completes every queued
// send with "closed".
void close_ws_side(ActiveTransfer& transfer, std::optional<WsEvent> event) {
    WsSink sink = std::exchange(transfer.ws_sink, nullptr);
    if (sink && event) (*sink)(std::move(*event));
    std::deque<ActiveTransfer::OutFrame> queue = std::exchange(transfer.send_queue, {});
    for (auto& entry : queue) {
        if (entry.completion) entry.completion(std::unexpected(Error::io(kWsClosed)));
    }
}

std::int64_t to_millis(Duration duration) {
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return std::max<std::int64_t>(millis, 0);
}

std::optional<std::uint64_t> content_length_of(const Headers& headers) {
    const std::string* encoding = find_header(headers, "content-encoding");
    if (encoding && !ascii_iequals(*encoding, "identity")) return std::nullopt;
    const std::string* length = find_header(headers, "content-length");
    if (!length) return std::nullopt;
    std::string_view text = trim(*length);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    // libcurl takes a length beyond its signed 64-bit range for no length at all and reads to the
    // end of the connection, so such a length announces nothing.
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (char c : text) {
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kLargest - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string_view trim_ascii_space(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::uint16_t status_of_line(std::string_view line) {
    std::size_t start = line.find_first_of(" \t");
    if (start == std::string_view::npos) return 0;
    std::string_view rest = trim_ascii_space(line.substr(start));
    std::string_view word = rest.substr(0, rest.find_first_of(" \t"));
    if (word.starts_with('+')) word.remove_prefix(1);
    if (word.empty() || word.size() > 5 || !std::ranges::all_of(word, [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    unsigned value = 0;
    for (char c : word) value = value * 10 + static_cast<unsigned>(c - '0');
    return value > 65535 ? 0 : static_cast<std::uint16_t>(value);
}

std::size_t qel_http_on_curl_header_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<ActiveTransfer*>(user);
    std::size_t length = size * count;
    std::string line = qel::utf8_lossy(std::string_view(data, length));
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) {
        if (!transfer.head_delivered && (transfer.status >= 200 || transfer.status == 101)) {
            transfer.head_delivered = true;
            if (transfer.is_websocket) {
                const std::string* protocol = find_header(transfer.headers, "sec-websocket-protocol");
                transfer.protocol = protocol ? std::optional<std::string>(*protocol) : std::nullopt;
                return length;
            }
            Headers headers = std::exchange(transfer.headers, {});
            std::string url = transfer.request_url;
            const char* effective = nullptr;
            if (transfer.library->easy_getinfo(transfer.easy, kInfoEffectiveUrl, &effective) == 0 && effective) {
                url = qel::utf8_lossy(effective);
            }
            std::optional<std::uint64_t> content_length = content_length_of(headers);
            if (transfer.decodes_body) {
                auto decoder = ContentDecoder::for_headers(headers);
                if (decoder)
                    transfer.decoder = std::move(*decoder);
                else
                    transfer.failure = decoder.error();
            }
            deliver_event(transfer.http_sink, HttpEvent{HttpEvent::Head{transfer.status, std::move(headers),
                                                                        std::move(url), content_length}});
        }
        return length;
    }
    if (line.size() >= 5 && line.starts_with("HTTP/")) {
        transfer.status = status_of_line(line);
        transfer.headers.clear();
        return length;
    }
    if (!transfer.head_delivered) {
        // A line that starts with white space continues the field before it (obsolete line
        // folding); taken as a field of its own it could smuggle in a header the server never set.
        if (line.front() == ' ' || line.front() == '\t') {
            std::string_view continuation = trim_ascii_space(line);
            if (!transfer.headers.empty() && !continuation.empty()) {
                std::string& value = transfer.headers.back().second;
                if (!value.empty()) value += ' ';
                value += continuation;
            }
            return length;
        }
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            transfer.headers.emplace_back(std::string(trim_ascii_space(std::string_view(line).substr(0, colon))),
                                          std::string(trim_ascii_space(std::string_view(line).substr(colon + 1))));
        }
    }
    return length;
}

enum class Drained : std::uint8_t { OutOfCredit, NeedsInput, Ended };

// Hands out decoded content while there is credit for it.
std::expected<Drained, Error> drain_decoded(ActiveTransfer& transfer, bool input_ended) {
    while (transfer.credit > 0) {
        std::expected<std::optional<Bytes>, Error> chunk = transfer.decoder->next(input_ended);
        if (!chunk) return std::unexpected(chunk.error());
        if (!*chunk) return input_ended ? Drained::Ended : Drained::NeedsInput;
        transfer.credit -= 1;
        deliver_event(transfer.http_sink, HttpEvent{HttpEvent::Body{std::move(**chunk)}});
    }
    return Drained::OutOfCredit;
}

std::size_t qel_http_on_curl_body_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<ActiveTransfer*>(user);
    // Ends the transfer; the completion reports the failure.
    if (transfer.failure) {
        transfer.body_refused = true;
        return 0;
    }
    if (transfer.decoder) {
        // Only what one write brings waits here undecoded; the rest stays with libcurl, paused
        // before decoding, however much it would inflate to.
        if (transfer.credit == 0 || !transfer.decoder->wants_input()) {
            transfer.paused = true;
            return kWriteFuncPause;
        }
        std::size_t length = size * count;
        transfer.decoder->give(std::span(reinterpret_cast<const std::uint8_t*>(data), length));
        if (auto drained = drain_decoded(transfer, false); !drained) {
            transfer.failure = drained.error();
            transfer.body_refused = true;
            return 0;
        }
        return length;
    }
    if (transfer.credit == 0) {
        transfer.paused = true;
        return kWriteFuncPause;
    }
    transfer.credit -= 1;
    std::size_t length = size * count;
    auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    deliver_event(transfer.http_sink, HttpEvent{HttpEvent::Body{Bytes(bytes, bytes + length)}});
    return length;
}

std::size_t qel_http_on_curl_read_body(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<ActiveTransfer*>(user);
    std::size_t room = (count != 0 && size > std::numeric_limits<std::size_t>::max() / count)
                           ? std::numeric_limits<std::size_t>::max()
                           : size * count;
    if (transfer.upload_bytes) {
        const Bytes& bytes = *transfer.upload_bytes;
        std::size_t left = bytes.size() - static_cast<std::size_t>(transfer.upload_offset);
        std::size_t taken = std::min(room, left);
        std::memcpy(buffer, bytes.data() + transfer.upload_offset, taken);
        transfer.upload_offset += taken;
        return taken;
    }
    if (transfer.upload_fd >= 0) {
        for (;;) {
            ssize_t read = ::read(transfer.upload_fd, buffer, room);
            if (read >= 0) return static_cast<std::size_t>(read);
            if (errno != EINTR) return kReadFuncAbort;
        }
    }
    if (transfer.upload_reader) {
        auto read = transfer.upload_reader->read(std::span(reinterpret_cast<std::uint8_t*>(buffer), room));
        return read ? *read : kReadFuncAbort;
    }
    return 0;
}

int qel_http_on_curl_progress_body(void* user, std::int64_t, std::int64_t, std::int64_t upload_total,
                                   std::int64_t uploaded) {
    auto& transfer = *static_cast<ActiveTransfer*>(user);
    if (uploaded >= 0 && static_cast<std::uint64_t>(uploaded) > transfer.upload_reported) {
        transfer.upload_reported = static_cast<std::uint64_t>(uploaded);
        std::optional<std::uint64_t> total;
        if (upload_total > 0) total = static_cast<std::uint64_t>(upload_total);
        deliver_event(transfer.http_sink, HttpEvent{HttpEvent::UploadProgress{total, transfer.upload_reported}});
    }
    return 0;
}

// libcurl calls these; nothing may be thrown through its frames, so a failure is logged and ends
// the transfer.
template <class Result, class Body>
Result contained(std::string_view callback, Result on_failure, Body&& body) noexcept {
    Result result = on_failure;
    if (std::optional<std::string> failure = qel::catch_all([&] { result = body(); })) {
        QEL_LOG_ERROR(kCurlLogTarget, "the libcurl {} callback failed; the transfer ends: {}", callback, *failure);
        return on_failure;
    }
    return result;
}

extern "C" std::size_t qel_http_on_curl_header(char* data, std::size_t size, std::size_t count, void* user) {
    return contained("header", std::size_t{0}, [&] { return qel_http_on_curl_header_body(data, size, count, user); });
}

extern "C" std::size_t qel_http_on_curl_body(char* data, std::size_t size, std::size_t count, void* user) {
    return contained("write", std::size_t{0}, [&] { return qel_http_on_curl_body_body(data, size, count, user); });
}

extern "C" std::size_t qel_http_on_curl_read(char* buffer, std::size_t size, std::size_t count, void* user) {
    return contained("read", std::size_t{kReadFuncAbort},
                     [&] { return qel_http_on_curl_read_body(buffer, size, count, user); });
}

extern "C" int qel_http_on_curl_progress(void* user, std::int64_t down_total, std::int64_t down, std::int64_t up_total,
                                         std::int64_t up) {
    return contained("progress", 1,
                     [&] { return qel_http_on_curl_progress_body(user, down_total, down, up_total, up); });
}

Duration from_micros(std::int64_t micros) { return std::chrono::microseconds(micros); }

Metrics read_metrics(const LibCurl& curl, void* easy) {
    Metrics metrics;
    std::int64_t value = 0;
    auto off_t_info = [&](int info) -> std::optional<std::int64_t> {
        std::int64_t out = 0;
        if (curl.easy_getinfo(easy, info, &out) != 0 || out < 0) return std::nullopt;
        return out;
    };
    if (auto sent = off_t_info(kInfoSizeUploadT)) metrics.bytes_sent = static_cast<std::uint64_t>(*sent);
    if (auto received = off_t_info(kInfoSizeDownloadT)) metrics.bytes_received = static_cast<std::uint64_t>(*received);
    long version = 0;
    if (curl.easy_getinfo(easy, kInfoHttpVersion, &version) == 0) {
        switch (version) {
            case 1:
                metrics.protocol = "http/1.0";
                break;
            case 2:
                metrics.protocol = "http/1.1";
                break;
            case 3:
                metrics.protocol = "h2";
                break;
            case 30:
                metrics.protocol = "h3";
                break;
            default:
                break;
        }
    }
    const char* address = nullptr;
    if (curl.easy_getinfo(easy, kInfoPrimaryIp, &address) == 0 && address)
        metrics.remote_address = qel::utf8_lossy(address);
    auto lookup = off_t_info(kInfoNameLookupTimeT);
    auto connect = off_t_info(kInfoConnectTimeT);
    std::optional<std::int64_t> app_connect;
    if (curl.easy_getinfo(easy, kInfoAppConnectTimeT, &value) == 0) app_connect = value;
    if (lookup) metrics.dns = from_micros(*lookup);
    if (lookup && connect) metrics.connect = from_micros(std::max<std::int64_t>(*connect - *lookup, 0));
    if (connect && app_connect && *app_connect > 0) {
        metrics.tls = from_micros(std::max<std::int64_t>(*app_connect - *connect, 0));
    }
    if (auto first = off_t_info(kInfoStartTransferTimeT)) metrics.first_byte = from_micros(*first);
    if (auto total = off_t_info(kInfoTotalTimeT)) metrics.total = from_micros(*total);
    long connects = 0;
    if (curl.easy_getinfo(easy, kInfoNumConnects, &connects) == 0) metrics.reused = connects == 0;
    return metrics;
}

class Loop {
public:
    explicit Loop(CurlWorker& worker) : worker_(worker), curl_(worker.library()) {}

    [[noreturn]] void run() {
        for (;;) {
            for (CurlCommand& command : worker_.take_all()) handle(command);
            int running = 0;
            curl_.multi_perform(worker_.multi(), &running);
            read_completions();
            websocket_pass();
            curl_.multi_poll(worker_.multi(), poll_fds_.data(), static_cast<unsigned>(poll_fds_.size()), 1000, nullptr);
        }
    }

private:
    void handle(CurlCommand& command) {
        std::visit(
            [&](auto& payload) {
                using T = std::decay_t<decltype(payload)>;
                if constexpr (std::is_same_v<T, CurlCommand::Start>) {
                    start(std::move(payload.job));
                } else if constexpr (std::is_same_v<T, CurlCommand::Grant>) {
                    auto found = transfers_.find(payload.id);
                    if (found == transfers_.end()) return;
                    ActiveTransfer& transfer = *found->second;
                    transfer.credit = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                        std::uint64_t{transfer.credit} + payload.count, std::numeric_limits<std::uint32_t>::max()));
                    if (transfer.decoder) {
                        if (!continue_decoding(found)) return;
                        if (!transfer.in_multi || transfer.credit == 0 || !transfer.decoder->wants_input()) return;
                    }
                    if (transfer.paused) {
                        transfer.paused = false;
                        curl_.easy_pause(transfer.easy, kPauseCont);
                    }
                } else if constexpr (std::is_same_v<T, CurlCommand::Cancel>) {
                    auto found = transfers_.find(payload.id);
                    if (found == transfers_.end()) return;
                    std::unique_ptr<ActiveTransfer> transfer = std::move(found->second);
                    transfers_.erase(found);
                    if (transfer->in_multi) {
                        by_easy_.erase(transfer->easy);
                        curl_.multi_remove_handle(worker_.multi(), transfer->easy);
                    }
                    deliver_event(std::exchange(transfer->http_sink, nullptr),
                                  HttpEvent{HttpEvent::Failed{Error::cancelled()}});
                    close_ws_side(*transfer, WsEvent{WsEvent::Closed{1000, {}}});
                } else if constexpr (std::is_same_v<T, CurlCommand::WsSend>) {
                    auto found = transfers_.find(payload.id);
                    if (found == transfers_.end()) {
                        if (payload.completion) payload.completion(std::unexpected(Error::io(kWsClosed)));
                        return;
                    }
                    ActiveTransfer& transfer = *found->second;
                    transfer.send_queue.push_back({std::move(payload.message), 0, {}, std::move(payload.completion)});
                    if (transfer.open) flush_ws_sends(transfer);
                } else {
                    auto found = transfers_.find(payload.id);
                    if (found == transfers_.end()) return;
                    ActiveTransfer& transfer = *found->second;
                    transfer.send_queue.push_back({std::nullopt, payload.code, std::move(payload.reason), nullptr});
                    if (transfer.open) flush_ws_sends(transfer);
                }
            },
            command.value);
    }

    void fail_setup(CurlJob& job, Error error) {
        deliver_event(job.http_sink, HttpEvent{HttpEvent::Failed{error}});
        if (job.ws_sink) (*job.ws_sink)(WsEvent{WsEvent::Failed{error}});
    }

    template <class Value>
    void set(ActiveTransfer& transfer, int option, Value value) {
        curl_.easy_setopt(transfer.easy, option, value);
    }

    void start(std::unique_ptr<CurlJob> job) {
        void* easy = curl_.easy_init();
        if (easy == nullptr) {
            fail_setup(*job, Error::io("libcurl could not start a transfer"));
            return;
        }
        auto transfer = std::make_unique<ActiveTransfer>();
        transfer->library = &curl_;
        transfer->easy = easy;
        const WireRequest& request = job->request;
        std::int64_t upload_length = 0;
        bool unknown_length = false;
        if (const auto* shared = std::get_if<SharedBody>(&request.body)) {
            transfer->upload_bytes = shared->bytes ? shared->bytes : std::make_shared<const Bytes>();
            upload_length = static_cast<std::int64_t>(transfer->upload_bytes->size());
        } else if (const auto* file = std::get_if<FileWireBody>(&request.body)) {
            transfer->upload_fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
            if (transfer->upload_fd < 0) {
                fail_setup(*job, Error::io(std::strerror(errno)));
                return;
            }
            upload_length = static_cast<std::int64_t>(std::min<std::uint64_t>(file->length, INT64_MAX));
        } else if (const auto* stream = std::get_if<StreamBody>(&request.body)) {
            std::unique_ptr<BodyReader> reader;
            if (stream->reader) {
                std::lock_guard lock(stream->reader->mutex);
                reader = std::move(stream->reader->reader);
            }
            if (!reader) {
                fail_setup(*job, Error::io("the request body stream was already sent"));
                return;
            }
            transfer->upload_reader = std::move(reader);
            if (stream->length)
                upload_length = static_cast<std::int64_t>(std::min<std::uint64_t>(*stream->length, INT64_MAX));
            else
                unknown_length = true;
        }
        if (unknown_length) upload_length = -1;
        const bool has_body = !std::holds_alternative<NoWireBody>(request.body);
        transfer->http_sink = std::move(job->http_sink);
        transfer->ws_sink = std::move(job->ws_sink);
        transfer->is_websocket = job->websocket;
        transfer->request_url = request.url;
        job->http_sink = transfer->http_sink;
        job->ws_sink = transfer->ws_sink;

        if (request.url.find('\0') != std::string::npos) {
            fail_setup(*job, Error::bad_url(request.url));
            return;
        }
        std::int64_t timeout = to_millis(request.timeout);
        set(*transfer, kOptUrl, request.url.c_str());
        set(*transfer, kOptNoSignal, 1L);
        set(*transfer, kOptFollowLocation, 0L);
        set(*transfer, kOptHeaderFunction, &qel_http_on_curl_header);
        set(*transfer, kOptHeaderData, static_cast<void*>(transfer.get()));
        set(*transfer, kOptConnectTimeoutMs, static_cast<long>(timeout));
        if (job->total_timeout) set(*transfer, kOptTimeoutMs, static_cast<long>(to_millis(*job->total_timeout)));

        Headers headers = request.headers;
        if (job->websocket) {
            if (!request.subprotocols.empty()) {
                std::string joined;
                for (const std::string& protocol : request.subprotocols) {
                    if (!joined.empty()) joined += ", ";
                    joined += protocol;
                }
                headers.emplace_back("Sec-WebSocket-Protocol", std::move(joined));
            }
            set(*transfer, kOptConnectOnly, 2L);
        } else {
            set(*transfer, kOptWriteFunction, &qel_http_on_curl_body);
            set(*transfer, kOptWriteData, static_cast<void*>(transfer.get()));
            set(*transfer, kOptBufferSize, 65536L);
            set(*transfer, kOptLowSpeedLimit, 1L);
            set(*transfer, kOptLowSpeedTime, static_cast<long>(std::max<std::int64_t>(timeout / 1000, 1)));
            set(*transfer, kOptHttpVersion, 4L);
            set(*transfer, kOptNoProgress, 0L);
            set(*transfer, kOptXferInfoFunction, &qel_http_on_curl_progress);
            set(*transfer, kOptXferInfoData, static_cast<void*>(transfer.get()));
            // A caller that asks for a compressed body wants the content, not the compressed bytes.
            // The codings are undone here as the content is read, not by libcurl, which would hold
            // all that one read inflates to while the transfer is paused. The caller's own header
            // still goes out as written.
            transfer->decodes_body = find_header(request.headers, "accept-encoding") != nullptr;

            const std::string& method = request.method;
            if (method.find('\0') != std::string::npos) {
                fail_setup(*job, Error::unsupported());
                return;
            }
            auto set_reader = [&] {
                set(*transfer, kOptReadFunction, &qel_http_on_curl_read);
                set(*transfer, kOptReadData, static_cast<void*>(transfer.get()));
            };
            if (method == "HEAD") {
                set(*transfer, kOptNoBody, 1L);
            } else if (method == "POST") {
                set(*transfer, kOptPost, 1L);
                set_reader();
                set(*transfer, kOptPostFieldSizeLarge, upload_length);
            } else if (method != "GET" || has_body) {
                if (has_body) {
                    set(*transfer, kOptUpload, 1L);
                    set_reader();
                    set(*transfer, kOptInFileSizeLarge, upload_length);
                    if (method != "PUT") set(*transfer, kOptCustomRequest, method.c_str());
                } else {
                    set(*transfer, kOptCustomRequest, method.c_str());
                }
            }
        }

        for (const Header& header : headers) {
            std::string line = fmt::format("{}: {}", header.first, header.second);
            // The preparation refuses these; a line break here would start a header of its own.
            if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) continue;
            CurlSlist* appended = curl_.slist_append(transfer->header_list, line.c_str());
            if (appended == nullptr) break;
            transfer->header_list = appended;
        }
        if (transfer->header_list != nullptr) set(*transfer, kOptHttpHeader, transfer->header_list);

        if (job->identity && job->identity->pkcs12) {
            CurlBlob blob{const_cast<std::uint8_t*>(job->identity->pkcs12->data()), job->identity->pkcs12->size(),
                          kBlobCopy};
            set(*transfer, kOptSslCertBlob, &blob);
            set(*transfer, kOptSslCertType, "P12");
            if (job->identity->password.find('\0') == std::string::npos) {
                set(*transfer, kOptKeyPasswd, job->identity->password.c_str());
            }
        }

        int added = curl_.multi_add_handle(worker_.multi(), easy);
        if (added != 0) {
            Error error = Error::io(fmt::format("libcurl refused the transfer ({})", added));
            if (transfer->is_websocket)
                close_ws_side(*transfer, WsEvent{WsEvent::Failed{error}});
            else
                deliver_event(transfer->http_sink, HttpEvent{HttpEvent::Failed{error}});
            return;
        }
        transfer->in_multi = true;
        by_easy_[easy] = job->id;
        transfers_[job->id] = std::move(transfer);
    }

    void read_completions() {
        int left = 0;
        while (CurlMessage* message = curl_.multi_info_read(worker_.multi(), &left)) {
            if (message->msg != kMsgDone) continue;
            void* easy = message->easy_handle;
            int code = message->data.result;
            auto id = by_easy_.find(easy);
            if (id == by_easy_.end()) continue;
            auto found = transfers_.find(id->second);
            std::uint64_t transfer_id = id->second;
            by_easy_.erase(id);
            if (found == transfers_.end()) continue;
            std::unique_ptr<ActiveTransfer> transfer = std::move(found->second);
            transfers_.erase(found);
            curl_.multi_remove_handle(worker_.multi(), easy);
            transfer->in_multi = false;
            if (transfer->is_websocket) {
                complete_handshake(transfer_id, std::move(transfer), code);
                continue;
            }
            if (transfer->body_refused) {
                deliver_event(transfer->http_sink, HttpEvent{HttpEvent::Failed{*transfer->failure}});
            } else if (code != 0) {
                deliver_event(transfer->http_sink, HttpEvent{HttpEvent::Failed{error_from_curl(code)}});
            } else if (!transfer->head_delivered) {
                deliver_event(transfer->http_sink,
                              HttpEvent{HttpEvent::Failed{Error::io("the server sent no response")}});
            } else if (transfer->decoder) {
                transfer->final_metrics = read_metrics(curl_, easy);
                // Content still waiting for credit keeps the transfer until a grant takes the rest.
                if (!finish_decoding(*transfer)) transfers_[transfer_id] = std::move(transfer);
            } else {
                deliver_event(transfer->http_sink, HttpEvent{HttpEvent::Metrics{read_metrics(curl_, easy)}});
                deliver_event(transfer->http_sink, HttpEvent{HttpEvent::End{}});
            }
        }
    }

    // Drains a transfer libcurl is done with; true when it has ended (its content all handed out,
    // or failed).
    bool finish_decoding(ActiveTransfer& transfer) {
        std::expected<Drained, Error> drained = drain_decoded(transfer, true);
        if (!drained) {
            deliver_event(transfer.http_sink, HttpEvent{HttpEvent::Failed{drained.error()}});
            return true;
        }
        if (*drained != Drained::Ended) return false;
        deliver_event(transfer.http_sink, HttpEvent{HttpEvent::Metrics{*transfer.final_metrics}});
        deliver_event(transfer.http_sink, HttpEvent{HttpEvent::End{}});
        return true;
    }

    // A grant for a transfer whose content is decoded here: the content waiting for it goes out
    // first, and libcurl resumes only once all it gave is taken. True while the transfer goes on.
    bool continue_decoding(std::unordered_map<std::uint64_t, std::unique_ptr<ActiveTransfer>>::iterator found) {
        ActiveTransfer& transfer = *found->second;
        if (!transfer.in_multi) {
            if (!finish_decoding(transfer)) return true;
            transfers_.erase(found);
            return false;
        }
        std::expected<Drained, Error> drained = drain_decoded(transfer, false);
        if (drained) return true;
        by_easy_.erase(transfer.easy);
        curl_.multi_remove_handle(worker_.multi(), transfer.easy);
        transfer.in_multi = false;
        deliver_event(transfer.http_sink, HttpEvent{HttpEvent::Failed{drained.error()}});
        transfers_.erase(found);
        return false;
    }

    void complete_handshake(std::uint64_t id, std::unique_ptr<ActiveTransfer> transfer, int code) {
        if (code != 0) {
            close_ws_side(*transfer, WsEvent{WsEvent::Failed{error_from_curl(code)}});
            return;
        }
        if (transfer->status != 101) {
            close_ws_side(*transfer, WsEvent{WsEvent::Failed{Error::io(
                                         fmt::format("the server answered {} to the upgrade", transfer->status))}});
            return;
        }
        long socket = -1;
        if (curl_.easy_getinfo(transfer->easy, kInfoActiveSocket, &socket) == 0)
            transfer->socket = static_cast<int>(socket);
        transfer->open = true;
        if (transfer->ws_sink) (*transfer->ws_sink)(WsEvent{WsEvent::Opened{transfer->protocol}});
        flush_ws_sends(*transfer);
        transfers_[id] = std::move(transfer);
    }

    void flush_ws_sends(ActiveTransfer& transfer) {
        if (curl_.ws_send == nullptr) return;
        while (!transfer.send_queue.empty()) {
            ActiveTransfer::OutFrame entry = std::move(transfer.send_queue.front());
            transfer.send_queue.pop_front();
            Bytes payload;
            unsigned flags = kWsClose;
            if (entry.message) {
                if (const auto* text = std::get_if<WsMessage::Text>(&entry.message->value)) {
                    payload.assign(text->text.begin(), text->text.end());
                    flags = kWsText;
                } else {
                    payload = std::get<WsMessage::Binary>(entry.message->value).bytes;
                    flags = kWsBinary;
                }
            } else {
                payload.push_back(static_cast<std::uint8_t>(entry.close_code >> 8));
                payload.push_back(static_cast<std::uint8_t>(entry.close_code & 0xFF));
                payload.insert(payload.end(), entry.close_reason.begin(), entry.close_reason.end());
            }
            std::size_t sent = 0;
            int result = curl_.ws_send(transfer.easy, payload.data(), payload.size(), &sent, 0, flags);
            if (result == kCodeAgain) {
                transfer.send_queue.push_front(std::move(entry));
                return;
            }
            if (entry.completion) {
                if (result == 0)
                    entry.completion({});
                else
                    entry.completion(std::unexpected(error_from_curl(result)));
            }
        }
    }

    void websocket_pass() {
        poll_fds_.clear();
        std::vector<std::uint64_t> removed;
        for (auto& [id, pointer] : transfers_) {
            ActiveTransfer& transfer = *pointer;
            if (!transfer.open) continue;
            flush_ws_sends(transfer);
            bool remove = receive_messages(transfer);
            if (remove) {
                removed.push_back(id);
                continue;
            }
            // Waiting on the socket only for what can be done: reading needs credit, writing a
            // queued frame. Without either the socket stays out, so no credit means no busy loop.
            short events = 0;
            if (transfer.credit > 0) events |= kWaitPollIn;
            if (!transfer.send_queue.empty()) events |= kWaitPollOut;
            if (transfer.socket >= 0 && events != 0) poll_fds_.push_back(CurlWaitFd{transfer.socket, events, 0});
        }
        for (std::uint64_t id : removed) transfers_.erase(id);
    }

    // Answers whether the transfer is to be removed.
    bool receive_messages(ActiveTransfer& transfer) {
        if (transfer.credit == 0 || curl_.ws_recv == nullptr) return false;
        std::vector<std::uint8_t> buffer(65536);
        while (transfer.credit > 0) {
            std::size_t received = 0;
            const CurlWsFrame* frame = nullptr;
            int result = curl_.ws_recv(transfer.easy, buffer.data(), buffer.size(), &received, &frame);
            if (result == kCodeAgain) return false;
            if (result != 0) {
                close_ws_side(transfer, WsEvent{WsEvent::Failed{error_from_curl(result)}});
                return true;
            }
            if (frame == nullptr) continue;
            if (transfer.message.empty()) transfer.frame_flags = static_cast<unsigned>(frame->flags);
            transfer.message.insert(transfer.message.end(), buffer.begin(),
                                    buffer.begin() + static_cast<std::ptrdiff_t>(received));
            if (frame->bytesleft > 0 || (static_cast<unsigned>(frame->flags) & kWsCont) != 0) continue;
            Bytes message = std::exchange(transfer.message, {});
            if (transfer.frame_flags & kWsClose) {
                std::uint16_t code = 1005;
                std::string reason;
                if (message.size() >= 2) {
                    code = static_cast<std::uint16_t>((message[0] << 8) | message[1]);
                    reason = qel::utf8_lossy(
                        std::string_view(reinterpret_cast<const char*>(message.data()) + 2, message.size() - 2));
                }
                close_ws_side(transfer, WsEvent{WsEvent::Closed{code, std::move(reason)}});
                return true;
            }
            if (transfer.frame_flags & kWsText) {
                transfer.credit -= 1;
                std::string text =
                    qel::utf8_lossy(std::string_view(reinterpret_cast<const char*>(message.data()), message.size()));
                if (transfer.ws_sink)
                    (*transfer.ws_sink)(WsEvent{WsEvent::Message{WsMessage{WsMessage::Text{std::move(text)}}}});
            } else if (transfer.frame_flags & kWsBinary) {
                transfer.credit -= 1;
                if (transfer.ws_sink)
                    (*transfer.ws_sink)(WsEvent{WsEvent::Message{WsMessage{WsMessage::Binary{std::move(message)}}}});
            }
        }
        return false;
    }

    CurlWorker& worker_;
    const LibCurl& curl_;
    std::unordered_map<std::uint64_t, std::unique_ptr<ActiveTransfer>> transfers_;
    std::unordered_map<void*, std::uint64_t> by_easy_;
    std::vector<CurlWaitFd> poll_fds_;
};

}  // namespace

void curl_worker(CurlWorker& worker) {
    Loop loop(worker);
    loop.run();
}

}  // namespace qel_part_http::linux
