// The cookie rules, the jar's file, challenge parsing and the Authorization values.

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "qel/testing/temp_dir.hpp"
#include "qel_part_http/auth.hpp"
#include "qel_part_http/client.hpp"
#include "qel_part_http/cookies.hpp"

namespace {

using namespace qel_part_http;
using namespace std::chrono_literals;

const SystemTime kNow = SystemTime{} + std::chrono::seconds(1700000000);

Url url_of(std::string_view text) { return *Url::parse(text); }

TEST(HttpCookies, ParsingRules) {
    struct Case {
        const char* name;
        std::string url;
        std::string header;
        std::optional<std::pair<std::string, bool>> domain_host_only;  // nothing: ignored
        std::string path;
    };
    for (const Case& c : std::vector<Case>{
             {"default path", "http://h/a/b/c", "k=v", std::pair("h", true), "/a/b"},
             {"root default path", "http://h/a", "k=v", std::pair("h", true), "/"},
             {"parent domain", "http://www.example.org/", "k=v; Domain=.EXAMPLE.org", std::pair("example.org", false),
              "/"},
             {"domain equal host", "http://example.org/", "k=v; domain=example.org", std::pair("example.org", false),
              "/"},
             {"public suffix", "http://www.example.org/", "k=v; Domain=org", std::nullopt, ""},
             {"unrelated domain", "http://www.example.org/", "k=v; Domain=other.org", std::nullopt, ""},
             {"ip host", "http://10.1.2.3/", "k=v; Domain=2.3", std::nullopt, ""},
             {"secure over http", "http://h/", "k=v; Secure", std::nullopt, ""},
             {"no equals", "http://h/", "novalue", std::nullopt, ""},
             {"empty name", "http://h/", " =v", std::nullopt, ""},
             {"bad path ignored", "http://h/x/y", "k=v; Path=rel", std::pair("h", true), "/x"},
             {"tab kept", "http://h/", "k=a\tb", std::pair("h", true), "/"},
             {"bare carriage return", "http://h/", "k=a\rb", std::nullopt, ""},
             {"line feed in an attribute", "http://h/", "k=v; Path=/\nx", std::nullopt, ""},
             {"NUL byte", "http://h/", std::string("k=a\0b", 5), std::nullopt, ""},
             {"DEL", "http://h/", "k=a\x7f", std::nullopt, ""},
         }) {
        std::optional<Cookie> cookie = store_set_cookie(url_of(c.url), c.header, kNow);
        if (!c.domain_host_only) {
            EXPECT_FALSE(cookie) << c.name;
            continue;
        }
        ASSERT_TRUE(cookie) << c.name;
        EXPECT_EQ(cookie->domain, c.domain_host_only->first) << c.name;
        EXPECT_EQ(cookie->host_only, c.domain_host_only->second) << c.name;
        EXPECT_EQ(cookie->path, c.path) << c.name;
    }
}

TEST(HttpCookies, ExpiryAttributes) {
    auto expires_of = [](std::string_view header) {
        return store_set_cookie(url_of("https://h/"), header, kNow)->expires;
    };
    EXPECT_EQ(expires_of("k=v; Expires=Sun, 06 Nov 1994 08:49:37 GMT"),
              parse_http_date("Sunday, 06-Nov-94 08:49:37 GMT"));
    EXPECT_EQ(expires_of("k=v; Expires=Sun, 06-Nov-1994 08:49:37 GMT"), parse_http_date("Sun Nov  6 08:49:37 1994"));
    EXPECT_EQ(expires_of("k=v; Max-Age=60; Expires=Sun, 06 Nov 1994 08:49:37 GMT"), kNow + 60s);
    EXPECT_EQ(expires_of("k=v; Expires=Sun, 06 Nov 1994 08:49:37 GMT; Max-Age=60"), kNow + 60s);
    EXPECT_EQ(expires_of("k=v; Max-Age=60; Max-Age=6x"), std::nullopt);
    EXPECT_EQ(expires_of("k=v; Max-Age=-5"), SystemTime{});
    EXPECT_EQ(expires_of("k=v"), std::nullopt);
    EXPECT_EQ(parse_http_date("Sun, 06 Nov 1994 08:49:37 GMT"), SystemTime{} + std::chrono::seconds(784111777));
}

TEST(HttpCookies, JarSelectionAndOrder) {
    CookieJar jar;
    const SystemTime now = kNow;
    auto take = [&](std::string_view url, std::string_view header) {
        if (auto cookie = store_set_cookie(url_of(url), header, now)) jar.store(std::move(*cookie), now);
    };
    auto cookie_header = [&](const CookieJar& cookies, const Url& url) {
        return qel_part_http::cookie_header(cookies, url, now);
    };
    take("https://www.example.org/docs/x", "root=1; Path=/");
    take("https://www.example.org/docs/x", "docs=2; Path=/docs");
    take("https://www.example.org/docs/x", "doc=3; Path=/doc");
    take("https://www.example.org/", "wide=4; Domain=example.org; Path=/");
    take("https://www.example.org/", "safe=5; Secure; Path=/");
    take("https://www.example.org/", "root=6; Path=/");

    EXPECT_EQ(cookie_header(jar, url_of("https://www.example.org/docs/guide")), "docs=2; root=6; wide=4; safe=5");
    EXPECT_EQ(cookie_header(jar, url_of("http://www.example.org/")), "root=6; wide=4");
    EXPECT_EQ(cookie_header(jar, url_of("wss://www.example.org/")), "root=6; wide=4; safe=5");
    EXPECT_EQ(cookie_header(jar, url_of("http://a.b.example.org/")), "wide=4");
    EXPECT_EQ(cookie_header(jar, url_of("http://badexample.org/")), std::nullopt);

    take("https://www.example.org/", "root=gone; Path=/; Max-Age=0");
    EXPECT_EQ(cookie_header(jar, url_of("http://www.example.org/")), "wide=4");
}

TEST(HttpCookies, SavedFileIsPrivateAndSkipsUnsafeCookies) {
    qel::testing::TempDir dir;
    auto file = dir.path() / "new" / "deeper" / "cookies.txt";
    CookieJar jar(file);
    const SystemTime now = kNow;
    for (std::string_view header : {"s=1; Secure; HttpOnly; Max-Age=100", "d=2; Domain=example.org; Max-Age=100",
                                    "session=3", "tab=a\tb; Max-Age=100"}) {
        jar.store(*store_set_cookie(url_of("https://example.org/"), header, now), now);
    }
    jar.save();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("s\t1\texample.org\t/\t")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("\tsho")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with("\t")) << lines[1];
    EXPECT_EQ(jar.cookies().size(), 4u);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "new" / "deeper" / "cookies.partial"));
}

TEST(HttpCookies, AFullDomainDropsItsExpiredThenItsOldestCookies) {
    CookieJar jar;
    const SystemTime now = kNow;
    auto take = [&](std::string_view host, std::string header, SystemTime at) {
        jar.store(*store_set_cookie(url_of("https://" + std::string(host) + "/"), header, at), at);
    };
    take("a.org", "short=1; Max-Age=10", now);
    for (std::size_t i = 1; i < kMaxCookiesPerDomain; ++i) take("a.org", "c" + std::to_string(i) + "=1", now);
    take("b.org", "other=1", now);
    // Later, "short" has expired: it makes the room, the oldest live cookie stays.
    const SystemTime later = now + 60s;
    take("a.org", "new=1", later);
    auto names = [&] {
        std::vector<std::string> out;
        for (const Cookie& cookie : jar.cookies()) out.push_back(cookie.name);
        return out;
    };
    EXPECT_EQ(names().size(), kMaxCookiesPerDomain + 1);
    EXPECT_EQ(names().front(), "c1");
    // Now full of live cookies: the oldest goes; a replacement takes no room; other domains keep theirs.
    take("a.org", "c2=replaced", later);
    EXPECT_EQ(names().size(), kMaxCookiesPerDomain + 1);
    take("a.org", "newer=1", later);
    EXPECT_EQ(names().size(), kMaxCookiesPerDomain + 1);
    EXPECT_EQ(std::ranges::count(names(), "c1"), 0);
    EXPECT_EQ(std::ranges::count(names(), "c2"), 1);
    EXPECT_EQ(std::ranges::count(names(), "other"), 1);
}

TEST(HttpCookies, TheCookieHeaderStaysWithinItsBounds) {
    CookieJar jar;
    const SystemTime now = kNow;
    // Small cookies, half the host's own and half its parent domain's: the count bound, in
    // sending order.
    for (int i = 0; i < 200; ++i) {
        std::string header = "m" + std::to_string(i) + "=v" + (i < 100 ? "" : "; Domain=many.org");
        jar.store(*store_set_cookie(url_of("https://www.many.org/"), header, now), now);
    }
    std::optional<std::string> many = cookie_header(jar, url_of("https://www.many.org/"), now);
    ASSERT_TRUE(many);
    EXPECT_EQ(std::ranges::count(*many, '='), static_cast<std::ptrdiff_t>(kMaxCookiesPerRequest));
    EXPECT_TRUE(many->starts_with("m0=v; m1=v; "));
    EXPECT_TRUE(many->ends_with("; m149=v"));
    // One cookie too large for any header: nothing to send rather than a header no server takes.
    CookieJar huge;
    huge.store(*store_set_cookie(url_of("https://h.org/"), "big=" + std::string(kMaxCookieHeaderLength, 'x'), now),
               now);
    EXPECT_EQ(cookie_header(huge, url_of("https://h.org/"), now), std::nullopt);
}

TEST(HttpCookies, SavingNeverWritesThroughALinkAtTheTemporaryName) {
    qel::testing::TempDir dir;
    std::filesystem::path victim = dir.write("victim.txt", "untouched");
    std::filesystem::path file = dir.path() / "jar" / "cookies.txt";
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::create_symlink(victim, dir.path() / "jar" / "cookies.partial");
    CookieJar jar(file);
    const SystemTime now = kNow;
    jar.store(*store_set_cookie(url_of("https://example.org/"), "k=secret; Max-Age=100", now), now);
    jar.save();
    std::ifstream victim_in(victim);
    std::stringstream victim_text;
    victim_text << victim_in.rdbuf();
    EXPECT_EQ(victim_text.str(), "untouched");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(text.str().starts_with("k\tsecret\texample.org\t/\t")) << text.str();
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "jar" / "cookies.partial"));
}

TEST(HttpAuth, ChallengeParsing) {
    std::vector<Challenge> challenges;
    parse_challenges(R"(Digest realm="a, b", nonce="n\"1", qop="auth,auth-int", Basic realm="x")", challenges);
    ASSERT_EQ(challenges.size(), 2u);
    EXPECT_EQ(challenges[0].scheme.kind, AuthScheme::Kind::Digest);
    EXPECT_EQ(*challenges[0].param("realm"), "a, b");
    EXPECT_EQ(*challenges[0].param("nonce"), "n\"1");
    EXPECT_EQ(*challenges[0].param("qop"), "auth,auth-int");
    EXPECT_EQ(challenges[1].scheme.kind, AuthScheme::Kind::Basic);

    challenges.clear();
    parse_challenges("Negotiate abc123, NewScheme realm=z", challenges);
    ASSERT_EQ(challenges.size(), 2u);
    EXPECT_EQ(challenges[0].params, (decltype(challenges[0].params){{"token68", "abc123"}}));
    EXPECT_EQ(challenges[1].scheme, (AuthScheme{AuthScheme::Kind::Other, "NewScheme"}));
}

TEST(HttpAuth, BasicAndHashes) {
    EXPECT_EQ(basic_credentials("Aladdin", "open sesame"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_EQ(base64_encode("a"), "YQ==");
    EXPECT_EQ(base64_encode("ab"), "YWI=");
    EXPECT_EQ(digest_hash("md5", ""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(digest_hash("SHA-256", "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digest_hash("MD5-sess", "abc"), std::nullopt);
}

// The example of RFC 7616, section 3.9.1.
TEST(HttpAuth, DigestMatchesTheRfcVectors) {
    std::vector<Challenge> challenges;
    parse_challenges(
        R"(Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=SHA-256, )"
        R"(nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")",
        challenges);
    const std::string cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
    auto sha = digest_value(challenges[0], "Mufasa", "Circle of Life", "GET", "/dir/index.html", cnonce);
    ASSERT_TRUE(sha);
    EXPECT_NE(sha->find("response=\"753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1\""),
              std::string::npos)
        << *sha;
    EXPECT_NE(sha->find("algorithm=SHA-256"), std::string::npos);
    EXPECT_NE(sha->find("opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\""), std::string::npos);

    challenges[0].params[2].second = "MD5";
    auto md5 = digest_value(challenges[0], "Mufasa", "Circle of Life", "GET", "/dir/index.html", cnonce);
    EXPECT_NE(md5->find("response=\"8ca523f5e9506fed4657c9700eebdbec\""), std::string::npos) << *md5;
}

TEST(HttpAuth, DigestQuotesEveryField) {
    Challenge challenge{{{"realm", "r\"m"}, {"nonce", "n"}, {"qop", "auth-int"}, {"algorithm", "sha-256"}},
                        {AuthScheme::Kind::Digest, {}}};
    auto value = digest_value(challenge, "us\"er\\", "pw", "GET", "/a?b", "c");
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->starts_with(
        R"(Digest username="us\"er\\", realm="r\"m", nonce="n", uri="/a?b", algorithm=sha-256, response=")"))
        << *value;
    EXPECT_EQ(value->find("qop="), std::string::npos);
    EXPECT_FALSE(header_safe("a\nb"));
    EXPECT_FALSE(header_safe(std::string_view("a\0b", 3)));
    challenge.params[3].second = "MD5-sess";
    EXPECT_FALSE(digest_value(challenge, "u", "p", "GET", "/", "c"));
}

TEST(HttpPins, SubjectPublicKeyInfoIsFound) {
    // Minimal certificates: SEQUENCE { SEQUENCE tbs { [version], five elements, SPKI } }.
    auto certificate = [](bool with_version) {
        Bytes tbs;
        if (with_version) tbs.insert(tbs.end(), {0xA0, 0x03, 0x02, 0x01, 0x02});
        for (int i = 0; i < 5; ++i) tbs.insert(tbs.end(), {0x02, 0x01, static_cast<std::uint8_t>(i)});
        tbs.insert(tbs.end(), {0x30, 0x03, 0x05, 0x01, 0x00});
        Bytes inner = {0x30, static_cast<std::uint8_t>(tbs.size())};
        inner.insert(inner.end(), tbs.begin(), tbs.end());
        Bytes outer = {0x30, static_cast<std::uint8_t>(inner.size())};
        outer.insert(outer.end(), inner.begin(), inner.end());
        return outer;
    };
    auto expected = digest_hash("SHA-256", std::string("\x30\x03\x05\x01\x00", 5));
    for (bool version : {true, false}) {
        auto pin = spki_pin(certificate(version));
        ASSERT_TRUE(pin);
        std::string hex;
        for (std::uint8_t byte : *pin) hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
        EXPECT_EQ(hex, *expected);
    }
    Bytes truncated = certificate(true);
    truncated.resize(truncated.size() - 3);
    EXPECT_FALSE(spki_pin(truncated));
}

}  // namespace
