// Request values, URL handling and request preparation.

#include <gtest/gtest.h>

#include "http_test_support.hpp"
#include "qel/testing/temp_dir.hpp"
#include "qel_part_http/prepare.hpp"
#include "qel_part_http/simulation.hpp"
#include "qel_part_http/url.hpp"

namespace {

using namespace qel_part_http;

TEST(HttpValues, ConditionalRequestsReplaceOldValidators) {
    Request post("http://a/");
    post.method = Method::POST;
    post.header("If-None-Match", "\"old\"");
    post.conditional(Validators{"\"new\"", std::nullopt});
    EXPECT_EQ(post.headers, (Headers{{"If-None-Match", "\"old\""}}));

    Request get("http://a/");
    get.header("IF-NONE-MATCH", "\"old\"").header("Accept", "*/*");
    get.conditional(Validators{std::nullopt, "  Tue, 01 Jan 2030 00:00:00 GMT "});
    EXPECT_EQ(get.headers, (Headers{{"Accept", "*/*"}, {"If-Modified-Since", "Tue, 01 Jan 2030 00:00:00 GMT"}}));
}

TEST(HttpValues, ValidatorUsability) {
    struct Case {
        std::string value;
        bool usable;
    };
    for (const Case& c : std::vector<Case>{{std::string(8192, 'e'), true},
                                           {std::string(8193, 'e'), false},
                                           {"   ", false},
                                           {"a\tb", false},
                                           {"a\x7f", false},
                                           {" \"v1\" ", true}}) {
        EXPECT_EQ(validator_usable(c.value), c.usable) << c.value.substr(0, 20);
    }
}

TEST(HttpValues, ValidatorsFromResponses) {
    Validators previous{"\"p\"", "old-date"};
    Response not_modified;
    not_modified.status = 304;
    not_modified.headers = {{"Last-Modified", "new-date"}};
    Validators kept = Validators::from_response(not_modified, previous);
    EXPECT_EQ(kept.etag, "\"p\"");
    EXPECT_EQ(kept.last_modified, "new-date");

    Response failed;
    failed.status = 500;
    failed.headers = {{"ETag", "\"x\""}};
    EXPECT_EQ(Validators::from_response(failed, previous).etag, "\"p\"");

    Response ok;
    ok.status = 200;
    ok.headers = {{"etag", "\"n\""}};
    Validators fresh = Validators::from_response(ok, previous);
    EXPECT_EQ(fresh.etag, "\"n\"");
    EXPECT_FALSE(fresh.last_modified);
    EXPECT_TRUE(Validators{}.is_empty());
}

TEST(HttpValues, ResponseHeaderLookupFoldsAsciiOnly) {
    Response response;
    response.headers = {{"Content-Type", "text/plain"}, {"\xC3\x84rger", "x"}};
    EXPECT_EQ(response.header("content-type"), "text/plain");
    EXPECT_EQ(response.header("\xC3\xA4rger"), std::nullopt);
    EXPECT_EQ(response.header("\xC3\x84RGER"), "x");
}

TEST(HttpValues, ErrorDisplayTexts) {
    struct Case {
        Error error;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {Error::network_restricted(PathCondition::Constrained), "network restricted (Constrained)"},
             {Error::body_too_large(524288), "response exceeds 524288 bytes"},
             {Error::io("x"), "x"},
             {Error::bad_url(" u "), "bad url:  u "},
             {Error::status(418), "unexpected status 418"},
             {Error::tls("bad"), "TLS failure: bad"},
             {Error::unsupported(), "not supported on this platform"},
         }) {
        EXPECT_EQ(error_message(c.error), c.text);
    }
    EXPECT_EQ(error_debug(Error::body_too_large(10)), "BodyTooLarge { limit: 10 }");
}

TEST(HttpValues, HeaderPredicates) {
    EXPECT_FALSE(header_is_not_content({"Content-Type", "x"}));
    EXPECT_TRUE(header_is_not_content({"Content-Type-Extra", "x"}));
    EXPECT_FALSE(header_is_not_credential({"PROXY-AUTHORIZATION", "x"}));
    EXPECT_FALSE(header_is_not_conditional({"if-modified-since", "x"}));
}

TEST(HttpUrl, ParsesAndResolves) {
    struct Case {
        std::string input;
        std::string base;
        std::string expected;  // empty: no URL
    };
    for (const Case& c : std::vector<Case>{
             {"HTTP://Example.COM:80/a/./b/../c?q=1#f", "", "http://example.com/a/c?q=1#f"},
             {"https://example.com:8443", "", "https://example.com:8443/"},
             {"http://127.1/", "", "http://127.0.0.1/"},
             {"http://[::1]:8080/x", "", "http://[::1]:8080/x"},
             {"http://[2001:db8:0:0:0:0:0:1]/", "", "http://[2001:db8::1]/"},
             {"http://b\xC3\xBC\x63her.example/", "", "http://xn--bcher-kva.example/"},
             {"http://a b/", "", ""},
             {"http://:80/", "", ""},
             {"http://h:99999/", "", ""},
             {"no scheme", "", ""},
             {"../d?x", "http://h/a/b/c", "http://h/a/d?x"},
             {"/root", "http://h:81/a/b", "http://h:81/root"},
             {"//other/p", "https://h/a", "https://other/p"},
             {"?q", "http://h/a/b", "http://h/a/b?q"},
             {"http:rel", "http://h/a/b", "http://h/a/rel"},
             {"a b", "http://h/", "http://h/a%20b"},
             {"mailto:someone@example.com", "", "mailto:someone@example.com"},
         }) {
        std::optional<Url> base;
        if (!c.base.empty()) base = Url::parse(c.base);
        std::optional<Url> url = Url::parse(c.input, base ? &*base : nullptr);
        if (c.expected.empty()) {
            EXPECT_FALSE(url) << c.input << " -> " << url->serialize();
        } else {
            ASSERT_TRUE(url) << c.input;
            EXPECT_EQ(url->serialize(), c.expected) << c.input;
        }
    }
    EXPECT_EQ(Url::parse("https://h:443/")->origin(), "https://h");
    EXPECT_EQ(Url::parse("http://h:8080/")->origin(), "http://h:8080");
    EXPECT_EQ(Url::parse("mailto:x")->origin(), "null");
    EXPECT_TRUE(host_is_ip_address("10.0.0.1"));
    EXPECT_TRUE(host_is_ip_address("[::1]"));
    EXPECT_FALSE(host_is_ip_address("example.1a"));
}

ClientSnapshot snapshot_over(std::shared_ptr<Transport> transport) {
    ClientSnapshot snapshot;
    snapshot.transport = std::move(transport);
    snapshot.jar = std::make_shared<CookieJar>();
    return snapshot;
}

TEST(HttpPrepare, UrlAndScheme) {
    ClientSnapshot client = snapshot_over(nullptr);
    auto prepared = prepare_request(client, Request("  http://h/p  "), false);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->url, "http://h/p");
    EXPECT_EQ(prepared->method, "GET");
    EXPECT_EQ(prepared->timeout, std::chrono::seconds(30));
    EXPECT_EQ(prepare_request(client, Request(" ftp://h/ "), false).error(), Error::bad_url(" ftp://h/ "));
    EXPECT_EQ(prepare_request(client, Request("wss://h/"), false).error(), Error::bad_url("wss://h/"));
    EXPECT_TRUE(prepare_request(client, Request("wss://h/"), true));
    EXPECT_EQ(prepare_request(client, Request("http://"), false).error(), Error::bad_url("http://"));
}

TEST(HttpPrepare, NetworkPathRestrictions) {
    auto simulation = simulation::Simulation::make(std::make_shared<simulation::ManualClock>());
    simulation->set_path_status(PathStatus{true, true});
    ClientSnapshot client = snapshot_over(simulation);
    struct Case {
        std::string url;
        bool allow_expensive;
        bool allow_constrained;
        std::optional<Error> error;
    };
    for (const Case& c : std::vector<Case>{
             {"http://remote/", false, false, Error::network_restricted(PathCondition::Expensive)},
             {"http://remote/", true, false, Error::network_restricted(PathCondition::Constrained)},
             {"http://remote/", true, true, std::nullopt},
             {"http://LOCALHOST/", false, false, std::nullopt},
             {"http://localhost./", false, false, std::nullopt},
             {"http://127.0.0.2/", false, false, std::nullopt},
             {"http://[::1]/", false, false, std::nullopt},
         }) {
        Request request(c.url);
        request.allow_expensive = c.allow_expensive;
        request.allow_constrained = c.allow_constrained;
        auto prepared = prepare_request(client, request, false);
        if (c.error) {
            EXPECT_EQ(prepared.error(), *c.error) << c.url;
        } else {
            EXPECT_TRUE(prepared) << c.url;
        }
    }
}

TEST(HttpPrepare, HeadersMergeAndCookies) {
    ClientSnapshot client = snapshot_over(nullptr);
    client.default_headers = {{"User-Agent", "quindle"}, {"Accept", "*/*"}};
    // A session cookie: it never expires, so the time it was stored at is any fixed one.
    const SystemTime stored_at = SystemTime{} + std::chrono::seconds(1700000000);
    client.jar->store(*store_set_cookie(*Url::parse("http://h/"), "k=v", stored_at), stored_at);
    Request request("http://h/");
    request.header("user-agent", "mine");
    EXPECT_EQ(prepare_request(client, request, false)->headers,
              (Headers{{"Accept", "*/*"}, {"user-agent", "mine"}, {"Cookie", "k=v"}}));
    request.header("COOKIE", "own=1");
    EXPECT_EQ(prepare_request(client, request, false)->headers.back(), (Header{"COOKIE", "own=1"}));

    // A header that would smuggle a line of its own is refused.
    Request injected("http://h/");
    injected.header("X-Name", "a\r\nX-Evil: 1");
    auto refused = prepare_request(client, injected, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), Error::Kind::Io);
}

std::string read_stream(const WireBody& body) {
    const auto& stream = std::get<StreamBody>(body);
    std::lock_guard lock(stream.reader->mutex);
    std::string out;
    std::uint8_t buffer[7];
    while (auto count = stream.reader->reader->read(buffer)) {
        if (*count == 0) break;
        out.append(reinterpret_cast<char*>(buffer), *count);
    }
    return out;
}

TEST(HttpPrepare, MultipartEncoding) {
    ClientSnapshot client = snapshot_over(nullptr);
    Request one("http://h/");
    one.body = MultipartBody{"X", {FormPart{Bytes{'a', 'b', 'c'}, "f", std::nullopt, std::nullopt}}};
    auto prepared = prepare_request(client, one, false);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(std::get<StreamBody>(prepared->body).length, 61u);
    std::string text = read_stream(prepared->body);
    EXPECT_EQ(text, "--X\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nabc\r\n--X--\r\n");
    EXPECT_EQ(text.size(), 61u);
    EXPECT_EQ(*find_header(prepared->headers, "content-type"), "multipart/form-data; boundary=X");

    Request quoted("http://h/");
    quoted.header("Content-Type", "multipart/mixed; boundary=B");
    quoted.body = MultipartBody{"B", {FormPart{Bytes{}, "a\"b\\", "f\"n", "text/plain"}}};
    prepared = prepare_request(client, quoted, false);
    EXPECT_EQ(read_stream(prepared->body),
              "--B\r\nContent-Disposition: form-data; name=\"a\\\"b\\\\\"; filename=\"f\\\"n\"\r\n"
              "Content-Type: text/plain\r\n\r\n\r\n--B--\r\n");
    EXPECT_EQ(prepared->headers, (Headers{{"Content-Type", "multipart/mixed; boundary=B"}}));

    Request empty("http://h/");
    empty.body = MultipartBody{"E", {}};
    EXPECT_EQ(read_stream(prepare_request(client, empty, false)->body), "--E--\r\n");

    Request missing("http://h/");
    missing.body = MultipartBody{"M", {FormPart{std::filesystem::path("/nonexistent/file"), "f", {}, {}}}};
    EXPECT_EQ(prepare_request(client, missing, false).error().kind(), Error::Kind::Io);
    Request missing_file("http://h/");
    missing_file.body = FileBody{"/nonexistent/file"};
    EXPECT_EQ(prepare_request(client, missing_file, false).error().kind(), Error::Kind::Io);
}

}  // namespace
