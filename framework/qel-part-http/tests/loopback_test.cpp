// The client over libcurl against a real server on loopback (tests/server.py).

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "http_test_support.hpp"
#include "qel/testing/capture_logger.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_part_http/fetch.hpp"
#include "qel_part_http/linux.hpp"

namespace {

using namespace qel_http_test;
using namespace std::chrono_literals;

class Loopback : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new LoopbackServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!linux::libcurl_loaded()) GTEST_SKIP() << "no libcurl on this machine";
        ASSERT_TRUE(server_->running()) << "the loopback server did not start";
    }
    static std::string url(std::string_view path) { return server_->url(path); }

    static LoopbackServer* server_;
};

LoopbackServer* Loopback::server_ = nullptr;

std::shared_ptr<const Client> plain_client() {
    ClientConfig config;
    return config.build();
}

TEST_F(Loopback, GetReadsHeadBodyAndMetrics) {
    Fetched fetched = fetch_all(*plain_client(), Request(url("/hello")));
    ASSERT_FALSE(fetched.error) << error_message(*fetched.error);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.body, "hello world");
    EXPECT_EQ(fetched.content_length, 11u);
    EXPECT_EQ(fetched.header("content-type"), "text/plain");
    EXPECT_EQ(fetched.url, url("/hello"));
    ASSERT_TRUE(fetched.metrics);
    EXPECT_EQ(fetched.metrics->protocol, "http/1.1");
    EXPECT_EQ(fetched.metrics->remote_address, "127.0.0.1");
    EXPECT_EQ(fetched.metrics->bytes_received, 11u);
}

TEST_F(Loopback, BodiesOfEveryKindAreUploaded) {
    qel::testing::TempDir dir;
    std::filesystem::path file = dir.write("upload.txt", "from a file");

    struct Case {
        const char* name;
        Method method;
        Body body;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({"post shared", Method::POST, SharedBody{shared_bytes("payload")}, "POST "});
    cases.push_back({"post without body", Method::POST, EmptyBody{}, "POST "});
    cases.push_back({"put file", Method::PUT, FileBody{file}, "PUT -\nfrom a file"});
    cases.push_back({"patch shared", Method::PATCH, SharedBody{shared_bytes("patched")}, "PATCH -\npatched"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request request(url("/echo"));
        request.method = c.method;
        request.body = std::move(c.body);
        Fetched fetched = fetch_all(*plain_client(), std::move(request));
        ASSERT_FALSE(fetched.error) << error_message(*fetched.error);
        EXPECT_TRUE(fetched.body.starts_with(c.expected)) << fetched.body;
    }
    // A POST carries libcurl's default form type; the body arrives unchanged.
    Request post(url("/echo"));
    post.method = Method::POST;
    post.body = SharedBody{shared_bytes("payload")};
    post.header("Content-Type", "text/plain");
    EXPECT_EQ(fetch_all(*plain_client(), std::move(post)).body, "POST text/plain\npayload");
}

TEST_F(Loopback, MultipartAndUnsizedStreamsArrive) {
    Request request(url("/echo"));
    request.method = Method::POST;
    request.body = MultipartBody{"XyZ", {FormPart{Bytes{'h', 'i'}, "field", std::nullopt, std::nullopt}}};
    Fetched fetched = fetch_all(*plain_client(), std::move(request));
    EXPECT_EQ(fetched.body,
              "POST multipart/form-data; boundary=XyZ\n--XyZ\r\nContent-Disposition: form-data; "
              "name=\"field\"\r\n\r\nhi\r\n--XyZ--\r\n");

    class Reader final : public BodyReader {
    public:
        std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer) override {
            if (done_ || buffer.size() < 5) return 0;
            std::copy_n("piece", 5, buffer.begin());
            done_ = true;
            return 5;
        }
        bool done_ = false;
    };
    Request put(url("/echo"));
    put.method = Method::PUT;
    put.body = StreamBody{std::nullopt, make_reader_slot(std::make_unique<Reader>())};
    EXPECT_EQ(fetch_all(*plain_client(), std::move(put)).body, "PUT -\npiece");
}

TEST_F(Loopback, ChunkedAndCompressedResponses) {
    Fetched chunked = fetch_all(*plain_client(), Request(url("/chunked")));
    EXPECT_EQ(chunked.body, "first,second,third");
    EXPECT_FALSE(chunked.content_length);

    // Asked for, a compressed body arrives as its content; the coding stays named in the head.
    Request asked(url("/gzip"));
    asked.header("Accept-Encoding", "gzip");
    Fetched decoded = fetch_all(*plain_client(), std::move(asked));
    ASSERT_FALSE(decoded.error) << error_message(*decoded.error);
    std::string content;
    for (int i = 0; i < 100; ++i) content += "squeezed ";
    EXPECT_EQ(decoded.body, content);
    EXPECT_EQ(decoded.header("content-encoding"), "gzip");
    EXPECT_FALSE(decoded.content_length);

    // Not asked for, compressed bodies are handed over as sent; the announced length does not
    // describe them.
    Fetched gzip = fetch_all(*plain_client(), Request(url("/gzip")));
    ASSERT_FALSE(gzip.error);
    EXPECT_EQ(gzip.header("content-encoding"), "gzip");
    EXPECT_FALSE(gzip.content_length);
    ASSERT_GE(gzip.body.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(gzip.body[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(gzip.body[1]), 0x8B);
}

// Reads a body to its end without keeping it: what arrived, the largest chunk and how it ended.
struct Streamed {
    std::optional<Error> error;
    std::uint64_t total = 0;
    std::size_t largest_chunk = 0;
    bool only_zeros = true;
    bool ended = false;
};

Streamed stream_all(const Client& client, Request request) {
    Streamed streamed;
    Transfer transfer = client.send(std::move(request));
    auto head = wait_head(transfer);
    if (!head || !*head) {
        streamed.error = head ? std::optional<Error>(head->error()) : std::nullopt;
        return streamed;
    }
    for (;;) {
        auto chunk = wait_chunk((*head)->body);
        if (!chunk) return streamed;
        if (auto* bytes = std::get_if<Bytes>(&*chunk)) {
            streamed.total += bytes->size();
            streamed.largest_chunk = std::max(streamed.largest_chunk, bytes->size());
            streamed.only_zeros = streamed.only_zeros && std::ranges::all_of(*bytes, [](auto b) { return b == 0; });
        } else if (auto* error = std::get_if<Error>(&*chunk)) {
            streamed.error = *error;
            return streamed;
        } else {
            streamed.ended = true;
            return streamed;
        }
    }
}

TEST_F(Loopback, ACompressedBodyFarLargerThanItsWireFormStreamsToItsEnd) {
    // 160 MiB of zeros in about 160 KB of gzip: one read off the socket inflates to more than
    // libcurl holds for a paused transfer, so the content must come out as the reader takes it.
    constexpr std::uint64_t kMebibytes = 160;
    Request asked(url("/gzip-zeros?mib=" + std::to_string(kMebibytes)));
    asked.header("Accept-Encoding", "gzip");
    Streamed streamed = stream_all(*plain_client(), std::move(asked));
    ASSERT_FALSE(streamed.error) << error_message(*streamed.error);
    EXPECT_TRUE(streamed.ended);
    EXPECT_EQ(streamed.total, kMebibytes << 20);
    EXPECT_TRUE(streamed.only_zeros);
    EXPECT_LE(streamed.largest_chunk, 65536u);
}

TEST_F(Loopback, EveryContentCodingIsUndoneAsTheContentIsRead) {
    // Each is "squeezed " 30000 times (270000 bytes, so several chunks come out of one coding);
    // Brotli and Zstandard (two frames) as made by their own tools.
    const std::string br = "5baf1e84df913af5b90b5771735946a697206575f15b3030cc82a0b900";
    const std::string zstd_frame = "28b52ffd04688c00004873717565657a6564200100f4ffcccb113d000000010055a75f8049d867f7";
    struct Case {
        std::string_view name;
        std::string query;
        std::string_view error;  // empty: the content arrives whole
    };
    const std::vector<Case> cases = {
        {"gzip", "encoding=gzip&apply=gzip", ""},
        {"x-gzip in capitals", "encoding=X-GZIP&apply=gzip", ""},
        {"deflate as a zlib stream", "encoding=deflate&apply=zlib", ""},
        {"deflate sent raw", "encoding=deflate&apply=raw", ""},
        {"two codings, undone last first", "encoding=deflate,%20gzip&apply=zlib,gzip", ""},
        {"identity around a coding", "encoding=identity,gzip,identity&apply=gzip", ""},
        {"brotli", "encoding=br&hex=" + br, ""},
        {"zstandard in two frames", "encoding=zstd&hex=" + zstd_frame + zstd_frame, ""},
        {"gzip cut short", "encoding=gzip&apply=gzip&cut=9", "the response body ends inside its gzip data"},
        {"zstandard cut short", "encoding=zstd&hex=" + zstd_frame.substr(0, 60), "ends inside its zstd data"},
        {"not gzip at all", "encoding=gzip&repeat=10", "the response body is not valid gzip data"},
        {"a coding nobody can undo", "encoding=compress&repeat=10", "content coding \"compress\", which cannot"},
        {"more codings than allowed", "encoding=gzip,gzip,gzip,gzip,gzip,gzip&apply=gzip", "more than 5 content"},
    };
    std::string content;
    for (int i = 0; i < 30000; ++i) content += "squeezed ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request asked(url("/coded?" + c.query));
        asked.header("Accept-Encoding", "gzip, deflate, br, zstd");
        Fetched fetched = fetch_all(*plain_client(), std::move(asked));
        if (c.error.empty()) {
            ASSERT_FALSE(fetched.error) << error_message(*fetched.error);
            EXPECT_EQ(fetched.body.size(), content.size());
            EXPECT_TRUE(fetched.body == content);
            EXPECT_FALSE(fetched.content_length);
        } else {
            ASSERT_TRUE(fetched.error);
            EXPECT_EQ(fetched.error->kind(), Error::Kind::Io);
            EXPECT_NE(fetched.error->text().find(c.error), std::string::npos) << fetched.error->text();
        }
    }

    // A coded answer without a body is an empty body, not a cut-off one.
    Request head(url("/coded?encoding=gzip&apply=gzip"));
    head.method = Method::HEAD;
    head.header("Accept-Encoding", "gzip");
    Fetched headed = fetch_all(*plain_client(), std::move(head));
    ASSERT_FALSE(headed.error) << error_message(*headed.error);
    EXPECT_TRUE(headed.body.empty());
}

TEST_F(Loopback, ALengthBeyondWhatLibcurlTakesAnnouncesNone) {
    struct Case {
        std::string_view value;
        std::optional<std::uint64_t> announced;
    };
    const Case cases[] = {
        {"9223372036854775807", 9223372036854775807u},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"18446744073709551616", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Transfer transfer = plain_client()->send(Request(url("/raw-length?value=" + std::string(c.value))));
        auto head = wait_head(transfer);
        ASSERT_TRUE(head && *head);
        EXPECT_EQ((*head)->content_length, c.announced);
    }
    // Without a length libcurl reads to the end of the connection.
    Fetched fetched = fetch_all(*plain_client(), Request(url("/raw-length?value=18446744073709551615")));
    ASSERT_FALSE(fetched.error) << error_message(*fetched.error);
    EXPECT_EQ(fetched.body, "body");
}

TEST_F(Loopback, RedirectsAreFollowedAndRewritten) {
    // Relative, absolute, a 303 that turns a POST into a GET, a 307 that keeps it.
    Fetched relative = fetch_all(*plain_client(), Request(url("/redirect?to=../hello")));
    EXPECT_EQ(relative.body, "hello world");
    EXPECT_EQ(relative.url, url("/hello"));

    Fetched absolute = fetch_all(*plain_client(), Request(url("/redirect?to=" + url("/hello"))));
    EXPECT_EQ(absolute.body, "hello world");

    Request see_other(url("/redirect?status=303&to=/echo"));
    see_other.method = Method::POST;
    see_other.body = SharedBody{shared_bytes("dropped")};
    see_other.header("Content-Type", "text/plain");
    EXPECT_EQ(fetch_all(*plain_client(), std::move(see_other)).body, "GET -\n");

    Request temporary(url("/redirect?status=307&to=/echo"));
    temporary.method = Method::POST;
    temporary.body = SharedBody{shared_bytes("kept")};
    temporary.header("Content-Type", "text/plain");
    EXPECT_EQ(fetch_all(*plain_client(), std::move(temporary)).body, "POST text/plain\nkept");

    Fetched ten = fetch_all(*plain_client(), Request(url("/chain/10")));
    EXPECT_EQ(ten.body, "arrived");
    ASSERT_TRUE(ten.metrics);
    EXPECT_EQ(ten.metrics->redirects, 10u);
}

TEST_F(Loopback, RedirectLimitsAndRefusals) {
    EXPECT_EQ(fetch_all(*plain_client(), Request(url("/loop"))).error, Error::too_many_redirects());
    EXPECT_EQ(fetch_all(*plain_client(), Request(url("/chain/11"))).error, Error::too_many_redirects());

    ClientConfig no_follow;
    no_follow.redirect_policy.follow_max = std::nullopt;
    Fetched kept = fetch_all(*no_follow.build(), Request(url("/redirect?to=/hello")));
    EXPECT_EQ(kept.status, 302);
    EXPECT_EQ(kept.body, "moved");

    // A Location with another scheme is not followed: the 3xx is the answer.
    Fetched ftp = fetch_all(*plain_client(), Request(url("/redirect?to=ftp://127.0.0.1/x")));
    EXPECT_EQ(ftp.status, 302);
}

TEST_F(Loopback, BasicAndDigestAuthentication) {
    auto hook_calls = std::make_shared<std::atomic<int>>(0);
    ClientConfig config;
    config.challenge_hook = std::make_shared<const std::function<void(const ChallengeInfo&, Responder)>>(
        [hook_calls](const ChallengeInfo& info, Responder respond) {
            hook_calls->fetch_add(1);
            if (info.scheme.kind == AuthScheme::Kind::Digest) {
                respond(HookAnswer{HookAnswer::Credentials{"Mufasa", "Circle of Life"}});
            } else {
                respond(HookAnswer{HookAnswer::Credentials{"user", "secret"}});
            }
        });
    auto client = config.build();
    EXPECT_EQ(fetch_all(*client, Request(url("/basic"))).body, "welcome");
    EXPECT_EQ(fetch_all(*client, Request(url("/digest?algorithm=SHA-256"))).body, "digest ok");
    EXPECT_EQ(fetch_all(*client, Request(url("/digest?algorithm=MD5"))).body, "digest ok");
    // The credentials that worked answer the next challenge of the same origin and realm without
    // the hook: the MD5 challenge shares the SHA-256 one's realm.
    EXPECT_EQ(hook_calls->load(), 2);
    EXPECT_EQ(fetch_all(*client, Request(url("/basic"))).body, "welcome");
    EXPECT_EQ(hook_calls->load(), 2);

    // Without a hook the 401 is the answer, with its body.
    Fetched refused = fetch_all(*plain_client(), Request(url("/basic")));
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.body, "who are you");
}

TEST_F(Loopback, CookiesAreStoredSentAndExpired) {
    ClientConfig config;
    auto client = config.build();
    auto set = [&](std::string_view query) {
        return fetch_all(*client, Request(url("/set-cookie?" + std::string(query))));
    };
    // "a" gets the default path "/" of /set-cookie; "x" a path the request does not reach.
    set("c=a%3D1&c=b%3D2%3B%20Path%3D%2F&c=x%3D9%3B%20Path%3D%2Fother");
    EXPECT_EQ(fetch_all(*client, Request(url("/cookies"))).body, "a=1; b=2");
    // A replacement keeps its place among cookies of equal path length.
    set("c=b%3D3%3B%20Path%3D%2F");
    EXPECT_EQ(fetch_all(*client, Request(url("/cookies"))).body, "a=1; b=3");
    set("c=b%3Dx%3B%20Path%3D%2F%3B%20Max-Age%3D0");
    EXPECT_EQ(fetch_all(*client, Request(url("/cookies"))).body, "a=1");
    // A cookie for a public suffix is refused whatever the host.
    set("c=t%3D1%3B%20Path%3D%2F%3B%20Domain%3Dcom");
    EXPECT_EQ(fetch_all(*client, Request(url("/cookies"))).body, "a=1");

    // The shared client keeps no cookies.
    auto shared = Client::shared();
    EXPECT_EQ(shared->cookie_jar(), nullptr);
    fetch_all(*shared, Request(url("/set-cookie?c=s%3D1%3B%20Path%3D%2F")));
    EXPECT_EQ(fetch_all(*shared, Request(url("/cookies"))).body, "");
}

TEST_F(Loopback, HostileSetCookieHeadersAreRefused) {
    ClientConfig config;
    auto client = config.build();
    auto cookies = [&] { return fetch_all(*client, Request(url("/cookies"))).body; };

    // A folded line belongs to the field before it: no cookie, and X-Note carries the rest.
    Fetched folded = fetch_all(*client, Request(url("/folded")));
    ASSERT_FALSE(folded.error) << error_message(*folded.error);
    EXPECT_EQ(folded.header("x-note"), "a Set-Cookie: folded=1");
    EXPECT_EQ(folded.header("set-cookie"), "");
    EXPECT_TRUE(client->cookie_jar()->cookies().empty());

    // A bare carriage return in a value: that cookie is refused, the others still travel.
    fetch_all(*client, Request(url("/set-cookie?c=sid%3D1%3B%20Path%3D%2F&c=bad%3Da%0Db%3B%20Path%3D%2F")));
    EXPECT_EQ(cookies(), "sid=1");

    // One reply setting thousands: the first 50 are taken, and the site stays reachable.
    Fetched flood = fetch_all(*client, Request(url("/many-cookies?n=3000")));
    ASSERT_FALSE(flood.error) << error_message(*flood.error);
    EXPECT_EQ(client->cookie_jar()->cookies().size(), 1u + kMaxSetCookiesPerResponse);
    // Replies of large cookies: the domain keeps its newest 150, and the header stays within
    // what servers accept, the oldest cookies first.
    for (std::string prefix : {"p", "q", "r", "s"}) {
        fetch_all(*client, Request(url("/many-cookies?n=50&size=200&prefix=" + prefix)));
    }
    std::vector<Cookie> kept = client->cookie_jar()->cookies();
    EXPECT_EQ(kept.size(), kMaxCookiesPerDomain);
    auto holds = [&](std::string_view name) {
        return std::ranges::any_of(kept, [&](const Cookie& c) { return c.name == name; });
    };
    EXPECT_FALSE(holds("sid") || holds("n0") || holds("p49"));
    EXPECT_TRUE(holds("q0") && holds("s49"));
    Fetched sent = fetch_all(*client, Request(url("/cookies")));
    EXPECT_EQ(sent.status, 200);
    EXPECT_LE(std::string_view("Cookie: ").size() + sent.body.size(), kMaxCookieHeaderLength);
    EXPECT_GT(std::string_view("Cookie: ").size() + sent.body.size() + 206, kMaxCookieHeaderLength);
    EXPECT_TRUE(sent.body.starts_with("q0=")) << sent.body.substr(0, 20);
}

TEST_F(Loopback, AFailingCallbackIsLoggedAndEndsItsTransfer) {
    auto* logger = qel::testing::CaptureLogger::install();
    ASSERT_NE(logger, nullptr);
    struct Seen {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<Error> failure;
    };
    auto seen = std::make_shared<Seen>();
    auto sink = std::make_shared<const std::function<void(HttpEvent)>>([seen](HttpEvent event) {
        if (std::holds_alternative<HttpEvent::Head>(event.value)) throw std::runtime_error("sink refused the head");
        if (auto* failed = std::get_if<HttpEvent::Failed>(&event.value)) {
            std::lock_guard lock(seen->mutex);
            seen->failure = failed->error;
            seen->changed.notify_all();
        }
    });
    WireRequest request;
    request.method = "GET";
    request.url = url("/hello");
    request.timeout = 10s;
    auto handle = linux::make_curl_transport(TransportSettings{})->start_http(request, sink);
    std::unique_lock lock(seen->mutex);
    ASSERT_TRUE(seen->changed.wait_for(lock, 30s, [&] { return seen->failure.has_value(); }));
    EXPECT_EQ(seen->failure->kind(), Error::Kind::Io);
    EXPECT_EQ(logger->count(qel::log::Level::Error, "sink refused the head"), 1u);
}

TEST_F(Loopback, FailuresOnTheWire) {
    // A stall below a byte per second for the request timeout.
    Request stall(url("/stall?seconds=5"));
    stall.timeout = 1s;
    EXPECT_EQ(fetch_all(*plain_client(), std::move(stall)).error, Error::timeout());

    // The overall deadline, measured by the client.
    Request deadline(url("/stall?seconds=5"));
    deadline.deadline = 300ms;
    EXPECT_EQ(fetch_all(*plain_client(), std::move(deadline)).error, Error::timeout());

    Fetched cut = fetch_all(*plain_client(), Request(url("/close-mid")));
    ASSERT_TRUE(cut.error);
    EXPECT_EQ(cut.error->kind(), Error::Kind::Io);

    // Nobody listens on port 1.
    EXPECT_EQ(fetch_all(*plain_client(), Request("http://127.0.0.1:1/")).error, Error::connect());
}

TEST_F(Loopback, FetchCollectsUnderALimit) {
    FutureDriver& driver = FutureDriver::shared();
    auto small = driver.run(fetch(Request(url("/big?size=100")), 1000));
    ASSERT_TRUE(small && *small);
    EXPECT_EQ((*small)->body.size(), 100u);
    EXPECT_TRUE((*small)->metrics);

    auto large = driver.run(fetch(Request(url("/big?size=100000")), 1000));
    ASSERT_TRUE(large);
    EXPECT_EQ(*large, std::unexpected(Error::body_too_large(1000)));

    // Counted rather than announced.
    auto chunked = driver.run(fetch(Request(url("/chunked")), 10));
    ASSERT_TRUE(chunked);
    EXPECT_EQ(*chunked, std::unexpected(Error::body_too_large(10)));

    Request head(url("/big?size=100000"));
    head.method = Method::HEAD;
    auto headed = driver.run(fetch(std::move(head), 1000));
    ASSERT_TRUE(headed && *headed);
    EXPECT_TRUE((*headed)->body.empty());
}

TEST_F(Loopback, AHeadWithoutReaderGetsFourChunksOfCredit) {
    // Dropping the body stream before its end cancels the exchange; the transfer of the next
    // request is unaffected.
    {
        Transfer transfer = plain_client()->send(Request(url("/big?size=5000000")));
        auto head = wait_head(transfer);
        ASSERT_TRUE(head && *head);
        auto chunk = wait_chunk((*head)->body);
        ASSERT_TRUE(chunk && std::holds_alternative<Bytes>(*chunk));
    }
    EXPECT_EQ(fetch_all(*plain_client(), Request(url("/hello"))).body, "hello world");
}

TEST(LoopbackTls, ASelfSignedServerFailsVerification) {
    if (!linux::libcurl_loaded()) GTEST_SKIP() << "no libcurl on this machine";
    if (std::system("command -v openssl > /dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
    qel::testing::TempDir dir;
    std::string cert = (dir.path() / "cert.pem").string(), key = (dir.path() / "key.pem").string();
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                          " -out " + cert + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    LoopbackServer server({"--tls", cert, key});
    ASSERT_TRUE(server.running());
    Fetched fetched = fetch_all(*ClientConfig{}.build(), Request(server.url("/hello", "https")));
    ASSERT_TRUE(fetched.error);
    EXPECT_EQ(fetched.error->kind(), Error::Kind::Tls) << error_message(*fetched.error);
}

}  // namespace
