// The exchange loop over the simulated transport: scripted answers, redirects, authentication,
// flow control, deadlines, injected failures, and the simulated WebSocket peer.

#include <algorithm>

#include <gtest/gtest.h>

#include "http_test_support.hpp"
#include "qel_part_http/fetch.hpp"
#include "qel_part_http/linux.hpp"
#include "qel_part_http/simulation.hpp"

namespace {

using namespace qel_part_http;
using namespace qel_part_http::simulation;
using namespace std::chrono_literals;
using qel_http_test::FutureDriver;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

ScriptedResponse scripted(std::uint16_t status, Headers headers, std::vector<std::string> chunks = {}) {
    ScriptedResponse response;
    response.status = status;
    response.headers = std::move(headers);
    for (const std::string& chunk : chunks) response.chunks.push_back(bytes_of(chunk));
    return response;
}

// A network whose every request goes to a simulation on a clock the test moves.
struct SimulatedNetwork {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<Simulation> simulation = Simulation::make(clock);
    std::shared_ptr<Network> network = Network::make();
    std::vector<WireRequest> seen;

    SimulatedNetwork() { network->set_simulation(simulation); }

    // Answers `url` (any method) through `respond`, remembering every request it sees.
    void route(std::string url, std::function<std::expected<ScriptedResponse, Error>(const WireRequest&)> respond) {
        auto responder =
            std::make_shared<const std::function<std::expected<ScriptedResponse, Error>(const WireRequest&)>>(
                [this, respond = std::move(respond)](const WireRequest& request) {
                    seen.push_back(request);
                    return respond(request);
                });
        simulation->add_route(Route{match_exact("", std::move(url)), responder});
    }

    std::shared_ptr<const Client> client(ClientConfig config = {}) {
        config.network = network;
        return config.build();
    }

    struct Outcome {
        std::optional<Error> error;
        std::uint16_t status = 0;
        std::string url;
        std::string body;
        Headers headers;
        std::optional<std::uint64_t> content_length;
    };

    // Moves the clock in small steps until the exchange is over.
    Outcome run(const Client& client, Request request) {
        Outcome outcome;
        Transfer transfer = client.send(std::move(request));
        Waker none = [] {};
        std::optional<std::expected<Head, Error>> head;
        for (int step = 0; step < 100000 && !(head = transfer.poll_head(none)); ++step) clock->advance(1ms);
        if (!head) {
            ADD_FAILURE() << "no head";
            return outcome;
        }
        if (!*head) {
            outcome.error = head->error();
            return outcome;
        }
        outcome.status = (*head)->status;
        outcome.url = (*head)->url;
        outcome.headers = (*head)->headers;
        outcome.content_length = (*head)->content_length;
        for (int step = 0; step < 100000; ++step) {
            auto chunk = (*head)->body.poll_chunk(none);
            if (!chunk) {
                clock->advance(1ms);
                continue;
            }
            if (auto* piece = std::get_if<Bytes>(&*chunk)) {
                outcome.body.append(piece->begin(), piece->end());
            } else {
                if (auto* error = std::get_if<Error>(&*chunk)) outcome.error = *error;
                return outcome;
            }
        }
        ADD_FAILURE() << "the body never ended";
        return outcome;
    }
};

TEST(HttpExchange, AScriptedExchangeIsReplayed) {
    SimulatedNetwork net;
    net.simulation->set_latency(50ms);
    net.route("http://sim/doc", [](const WireRequest&) {
        return scripted(200, {{"Content-Type", "text/plain"}}, {"one,", "two"});
    });
    auto outcome = net.run(*net.client(), Request("http://sim/doc"));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.body, "one,two");
    EXPECT_EQ(outcome.content_length, 7u);
    EXPECT_EQ(net.clock->now(), Duration(50ms));
    EXPECT_EQ(net.simulation->request_log(), (std::vector<RequestRecord>{{"GET", "http://sim/doc", 1, false}}));
    auto entries = net.network->activity()->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0]->snapshot().simulated);
    EXPECT_EQ(entries[0]->snapshot().counters.simulated_bytes_received, 7u);

    // A HEAD request, or a 204, gets the head and no body.
    net.route("http://sim/empty", [](const WireRequest&) { return scripted(204, {}, {"ignored"}); });
    auto empty = net.run(*net.client(), Request("http://sim/empty"));
    EXPECT_EQ(empty.content_length, 0u);
    EXPECT_EQ(empty.body, "");

    // A request no route matches, on a simulation that intercepts everything.
    net.simulation->set_intercept_all(true);
    EXPECT_EQ(net.run(*net.client(), Request("http://sim/unknown")).error,
              Error::io("unexpected HTTP request: http://sim/unknown"));
}

TEST(HttpExchange, FetchOverASimulationHasNoMetrics) {
    auto simulation = Simulation::make(real_time_clock());
    simulation->add_route(
        Route{match_exact("GET", "http://sim/x"),
              std::make_shared<const std::function<std::expected<ScriptedResponse, Error>(const WireRequest&)>>(
                  [](const WireRequest&) { return scripted(200, {}, {"abc"}); })});
    auto network = Network::make();
    network->set_simulation(simulation);
    ClientConfig config;
    config.network = network;
    auto response = FutureDriver::shared().run(fetch_with(config.build(), Request("http://sim/x"), 10));
    ASSERT_TRUE(response && *response);
    EXPECT_EQ((*response)->body, bytes_of("abc"));
    EXPECT_FALSE((*response)->metrics);
}

TEST(HttpExchange, RedirectRequestsAreRewritten) {
    struct Case {
        const char* name;
        Method method;
        std::uint16_t status;
        std::string to;
        Method expected_method;
        bool body_kept;
        bool credentials_kept;
    };
    for (const Case& c : std::vector<Case>{
             {"303 after PUT", Method::PUT, 303, "http://h/b", Method::GET, false, true},
             {"303 after HEAD", Method::HEAD, 303, "http://h/b", Method::HEAD, true, true},
             {"302 after PUT", Method::PUT, 302, "http://h/b", Method::PUT, true, true},
             {"307 after POST", Method::POST, 307, "http://h/b", Method::POST, true, true},
             {"301 after POST", Method::POST, 301, "http://h/b", Method::GET, false, true},
             {"other host", Method::GET, 302, "http://other/b", Method::GET, true, false},
             {"to https", Method::GET, 302, "https://h/b", Method::GET, true, false},
             {"explicit default port", Method::GET, 302, "http://h:80/c", Method::GET, true, true},
         }) {
        Request request("http://h/a");
        request.method = c.method;
        request.body = SharedBody{qel_http_test::shared_bytes("x")};
        request.header("Content-Type", "t")
            .header("Authorization", "a")
            .header("Cookie", "c")
            .header("Proxy-Authorization", "p");
        Request next = redirect_request(request, c.status, *Url::parse("http://h/a"), *Url::parse(c.to));
        EXPECT_EQ(next.method, c.expected_method) << c.name;
        EXPECT_EQ(std::holds_alternative<SharedBody>(next.body), c.body_kept) << c.name;
        EXPECT_EQ(find_header(next.headers, "content-type") != nullptr, c.body_kept) << c.name;
        EXPECT_EQ(find_header(next.headers, "authorization") != nullptr, c.credentials_kept) << c.name;
        EXPECT_EQ(find_header(next.headers, "cookie") != nullptr, c.credentials_kept) << c.name;
        EXPECT_EQ(find_header(next.headers, "proxy-authorization") != nullptr, c.credentials_kept) << c.name;
    }
}

TEST(HttpExchange, RedirectsAcrossTheSimulation) {
    SimulatedNetwork net;
    net.route("https://sim/secure", [](const WireRequest&) {
        return scripted(302, {{"Location", "http://sim/plain"}});
    });
    net.route("http://sim/plain", [](const WireRequest&) { return scripted(200, {}, {"plain"}); });
    net.route("http://sim/a/b/start", [](const WireRequest&) { return scripted(301, {{"Location", "../c/next"}}); });
    net.route("http://sim/a/c/next", [](const WireRequest&) { return scripted(200, {}, {"next"}); });
    net.route("http://sim/gone", [](const WireRequest&) { return scripted(302, {{"Location", "http://nowhere/"}}); });
    net.route("http://sim/cookie-hop", [](const WireRequest&) {
        return scripted(302, {{"Set-Cookie", "hop=1; Path=/"}, {"Location", "/plain"}});
    });

    // Following it would downgrade the exchange to clear text.
    EXPECT_EQ(net.run(*net.client(), Request("https://sim/secure")).error,
              Error::io("refused a redirect from https to http"));

    auto relative = net.run(*net.client(), Request("http://sim/a/b/start"));
    EXPECT_EQ(relative.body, "next");
    EXPECT_EQ(relative.url, "http://sim/a/c/next");

    // Routes see the prepared URL of each hop: a hop nobody scripted fails.
    EXPECT_EQ(net.run(*net.client(), Request("http://sim/gone")).error,
              Error::io("unexpected HTTP request: http://nowhere/"));

    // A cookie set by a 3xx goes out with the next hop.
    auto client = net.client();
    net.seen.clear();
    net.run(*client, Request("http://sim/cookie-hop"));
    ASSERT_EQ(net.seen.size(), 2u);
    EXPECT_EQ(*find_header(net.seen[1].headers, "cookie"), "hop=1");

    ClientConfig none;
    none.redirect_policy.follow_max = 0;
    EXPECT_EQ(net.run(*net.client(none), Request("http://sim/a/b/start")).error, Error::too_many_redirects());
}

TEST(HttpExchange, RedirectHookAnswers) {
    SimulatedNetwork net;
    net.route("http://sim/r", [](const WireRequest&) { return scripted(302, {{"Location", "/t"}}, {"3xx body"}); });
    net.route("http://sim/t", [](const WireRequest&) { return scripted(200, {}, {"target"}); });
    auto answer = std::make_shared<HookAnswer>();
    auto infos = std::make_shared<std::vector<RedirectInfo>>();
    ClientConfig config;
    config.redirect_hook = std::make_shared<const std::function<void(const RedirectInfo&, Responder)>>(
        [answer, infos](const RedirectInfo& info, Responder respond) {
            infos->push_back(info);
            respond(*answer);
        });
    auto client = net.client(config);

    *answer = HookAnswer{HookAnswer::Default{}};
    EXPECT_EQ(net.run(*client, Request("http://sim/r")).body, "target");
    ASSERT_EQ(infos->size(), 1u);
    EXPECT_EQ((*infos)[0].new_url, "http://sim/t");
    EXPECT_EQ((*infos)[0].status, 302);

    *answer = HookAnswer{HookAnswer::UseResponse{}};
    auto kept = net.run(*client, Request("http://sim/r"));
    EXPECT_EQ(kept.status, 302);
    EXPECT_EQ(kept.body, "3xx body");

    *answer = HookAnswer{HookAnswer::Cancel{}};
    EXPECT_EQ(net.run(*client, Request("http://sim/r")).error, Error::cancelled());
}

TEST(HttpExchange, AuthenticationRetries) {
    SimulatedNetwork net;
    net.route("http://sim/always", [](const WireRequest&) {
        return scripted(401, {{"WWW-Authenticate", "Basic realm=\"r\""}}, {"denied"});
    });
    net.route("http://sim/proxy", [](const WireRequest& request) {
        if (find_header(request.headers, "proxy-authorization")) return scripted(200, {}, {"through"});
        return scripted(407, {{"Proxy-Authenticate", "Bearer realm=\"p\""}});
    });
    auto answer = std::make_shared<HookAnswer>(HookAnswer{HookAnswer::Credentials{"u", "p"}});
    auto calls = std::make_shared<int>(0);
    ClientConfig config;
    config.challenge_hook = std::make_shared<const std::function<void(const ChallengeInfo&, Responder)>>(
        [answer, calls](const ChallengeInfo&, Responder respond) {
            *calls += 1;
            respond(*answer);
        });
    auto client = net.client(config);

    // Three retries, then the fourth 401 is the answer.
    auto refused = net.run(*client, Request("http://sim/always"));
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.body, "denied");
    EXPECT_EQ(net.seen.size(), 4u);
    EXPECT_EQ(*find_header(net.seen[1].headers, "authorization"), "Basic dTpw");

    // A 407 answered with a token adds Proxy-Authorization beside the caller's Authorization.
    net.seen.clear();
    *answer = HookAnswer{HookAnswer::Token{"tok"}};
    Request proxied("http://sim/proxy");
    proxied.header("Authorization", "mine");
    EXPECT_EQ(net.run(*client, std::move(proxied)).body, "through");
    ASSERT_EQ(net.seen.size(), 2u);
    EXPECT_EQ(*find_header(net.seen[1].headers, "proxy-authorization"), "Bearer tok");
    EXPECT_EQ(*find_header(net.seen[1].headers, "authorization"), "mine");

    // Credentials that would inject a header line are refused.
    *answer = HookAnswer{HookAnswer::Credentials{"u\r\nX-Evil: 1", "p"}};
    auto injected = net.run(*client, Request("http://sim/always"));
    ASSERT_TRUE(injected.error);
    EXPECT_EQ(injected.error->kind(), Error::Kind::Io);
    *answer = HookAnswer{HookAnswer::Token{std::string("t\0x", 3)}};
    EXPECT_TRUE(net.run(*client, Request("http://sim/always")).error);
}

TEST(HttpExchange, AnUnansweredHookCountsAsDefault) {
    SimulatedNetwork net;
    net.route("http://sim/r", [](const WireRequest&) { return scripted(302, {{"Location", "/t"}}); });
    net.route("http://sim/t", [](const WireRequest&) { return scripted(200, {}, {"followed"}); });
    ClientConfig config;
    config.hook_timeout = 20ms;
    config.redirect_hook = std::make_shared<const std::function<void(const RedirectInfo&, Responder)>>(
        [](const RedirectInfo&, Responder) {});
    auto client = net.client(config);
    Transfer transfer = client->send(Request("http://sim/r"));
    net.clock->advance(1ms);
    // The hook's timer runs on the process timer thread; the follow-up attempt on the clock.
    qel_http_test::WakeCounter wakes;
    std::optional<std::expected<Head, Error>> head;
    for (int i = 0; i < 2000 && !head; ++i) {
        std::uint64_t seen = wakes.count();
        net.clock->advance(1ms);
        head = transfer.poll_head(wakes.waker());
        if (!head) wakes.wait_past(seen, std::chrono::seconds(1));
    }
    ASSERT_TRUE(head && *head);
    EXPECT_EQ((*head)->status, 200);
}

TEST(HttpExchange, CreditBoundsWhatIsRequestedAhead) {
    SimulatedNetwork net;
    net.route("http://sim/many", [](const WireRequest&) {
        return scripted(200, {}, {"a", "b", "c", "d", "e", "f", "g", "h"});
    });
    auto client = net.client();
    Transfer transfer = client->send(Request("http://sim/many"));
    Waker none = [] {};
    net.clock->advance(10ms);
    auto head = transfer.poll_head(none);
    ASSERT_TRUE(head && *head);
    net.clock->advance(10ms);
    auto received = [&] { return net.network->activity()->entries().back()->snapshot().counters.bytes_received; };
    EXPECT_EQ(received(), 4u);
    auto chunk = (*head)->body.poll_chunk(none);
    net.clock->advance(10ms);
    EXPECT_EQ(received(), 4u);
    chunk = (*head)->body.poll_chunk(none);
    net.clock->advance(10ms);
    EXPECT_EQ(received(), 6u);
    EXPECT_EQ(std::get<Bytes>(*chunk), bytes_of("b"));
}

TEST(HttpExchange, DeadlinesAndTimeouts) {
    SimulatedNetwork net;
    net.simulation->set_latency(10s);
    net.route("http://sim/slow", [](const WireRequest&) { return scripted(200, {}, {"late"}); });
    Request deadline("http://sim/slow");
    deadline.deadline = 1s;
    EXPECT_EQ(net.run(*net.client(), std::move(deadline)).error, Error::timeout());
    Request idle("http://sim/slow");
    idle.timeout = 2s;
    EXPECT_EQ(net.run(*net.client(), std::move(idle)).error, Error::timeout());
}

TEST(HttpExchange, InjectedFailures) {
    SimulatedNetwork net;
    ScriptedResponse dropping = scripted(200, {}, {"1", "2", "3", "4", "5"});
    dropping.drop_after = 2;
    net.route("http://sim/drop", [dropping](const WireRequest&) { return dropping; });
    auto dropped = net.run(*net.client(), Request("http://sim/drop"));
    EXPECT_EQ(dropped.body, "12");
    EXPECT_EQ(dropped.error, Error::io("simulated connection failure"));

    // The same seed draws the same failures; each attempt draws anew.
    auto draws = [](std::uint64_t seed) {
        auto simulation = Simulation::make(std::make_shared<ManualClock>());
        simulation->set_failure_rate(0.5);
        simulation->set_seed(seed);
        std::vector<bool> out;
        for (int i = 0; i < 32; ++i) out.push_back(simulation->decide_failure("GET", "http://sim/x"));
        return out;
    };
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
    auto mixed = draws(7);
    EXPECT_NE(std::ranges::count(mixed, true), 0);
    EXPECT_NE(std::ranges::count(mixed, false), 0);

    net.simulation->set_offline(true);
    EXPECT_EQ(net.run(*net.client(), Request("http://sim/drop")).error, Error::io("simulated connection failure"));
    net.simulation->set_offline(false);

    // A stalled simulation holds deliveries until it is released.
    net.route("http://sim/ok", [](const WireRequest&) { return scripted(200, {}, {"ok"}); });
    net.simulation->set_stalled(true);
    Transfer transfer = net.client()->send(Request("http://sim/ok"));
    net.clock->advance(1s);
    EXPECT_FALSE(transfer.poll_head([] {}));
    net.simulation->set_stalled(false);
    net.clock->advance(20ms);
    EXPECT_TRUE(transfer.poll_head([] {}));
}

TEST(HttpExchange, RefusedTransfers) {
    SimulatedNetwork net;
    net.route("http://sim/x", [](const WireRequest&) { return scripted(200, {}); });
    ClientConfig identity;
    identity.identity = ClientIdentity{"pw", qel_http_test::shared_bytes("p12")};
    EXPECT_EQ(net.run(*net.client(identity), Request("http://sim/x")).error, Error::unsupported());
    ClientConfig pinned;
    pinned.pins.push_back(CertificatePin{"*.example.org", std::nullopt});
    EXPECT_EQ(net.run(*net.client(pinned), Request("http://sim/x")).error, Error::unsupported());
    EXPECT_EQ(net.run(*net.client(), Request("not a url")).error, Error::bad_url("not a url"));
}

TEST(HttpSimulatedWebSocket, EchoesAndCloses) {
    auto clock = std::make_shared<ManualClock>();
    auto simulation = Simulation::make(clock);
    simulation->add_ws_route(
        WsRoute{match_exact("GET", "ws://sim/echo"),
                std::make_shared<const std::function<std::expected<WsReaction, Error>(const WsMessage&)>>(
                    [](const WsMessage& message) -> std::expected<WsReaction, Error> {
                        if (auto* text = std::get_if<WsMessage::Text>(&message.value); text && text->text == "bye") {
                            return WsReaction{WsReaction::Close{1000, "done"}};
                        }
                        return WsReaction{WsReaction::Reply{message}};
                    })});
    auto events = std::make_shared<std::vector<WsEvent>>();
    auto sink = std::make_shared<const std::function<void(WsEvent)>>(
        [events](WsEvent event) { events->push_back(std::move(event)); });
    WireRequest request;
    request.method = "GET";
    request.url = "ws://sim/echo";
    request.subprotocols = {"chat", "other"};
    request.timeout = 5s;
    auto socket = simulation->start_websocket(request, sink);
    clock->run_due();
    ASSERT_EQ(events->size(), 1u);
    EXPECT_EQ(std::get<WsEvent::Opened>((*events)[0].value).protocol, "chat");

    std::vector<bool> completed;
    auto note = [&](std::expected<void, Error> outcome) { completed.push_back(outcome.has_value()); };
    socket->send(WsMessage{WsMessage::Text{"hi"}}, note);
    socket->send(WsMessage{WsMessage::Binary{Bytes{1, 2, 3}}}, note);
    clock->run_due();
    EXPECT_EQ(events->size(), 1u);  // no credit yet
    socket->grant(1);
    clock->run_due();
    ASSERT_EQ(events->size(), 2u);
    EXPECT_EQ(std::get<WsMessage::Text>(std::get<WsEvent::Message>((*events)[1].value).message.value).text, "hi");
    socket->grant(5);
    clock->run_due();
    ASSERT_EQ(events->size(), 3u);
    EXPECT_EQ(std::get<WsMessage::Binary>(std::get<WsEvent::Message>((*events)[2].value).message.value).bytes,
              (Bytes{1, 2, 3}));

    socket->send(WsMessage{WsMessage::Text{"bye"}}, note);
    ASSERT_EQ(events->size(), 4u);
    EXPECT_EQ(std::get<WsEvent::Closed>((*events)[3].value).reason, "done");
    socket->send(WsMessage{WsMessage::Text{"late"}}, note);
    EXPECT_EQ(completed, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(simulation->request_log().back().method, "WS-SEND");
}

TEST(HttpSimulatedWebSocket, TheQueueHoldsSixtyFourReplies) {
    auto clock = std::make_shared<ManualClock>();
    auto simulation = Simulation::make(clock);
    simulation->add_ws_route(
        WsRoute{match_exact("", "ws://sim/q"),
                std::make_shared<const std::function<std::expected<WsReaction, Error>(const WsMessage&)>>(
                    [](const WsMessage& message) { return WsReaction{WsReaction::Reply{message}}; })});
    auto sink = std::make_shared<const std::function<void(WsEvent)>>([](WsEvent) {});
    WireRequest request;
    request.url = "ws://sim/q";
    request.timeout = 5s;
    auto socket = simulation->start_websocket(request, sink);
    clock->run_due();
    std::optional<Error> last;
    for (int i = 0; i < 65; ++i) {
        socket->send(WsMessage{WsMessage::Text{"m"}}, [&](std::expected<void, Error> outcome) {
            last = outcome ? std::nullopt : std::optional<Error>(outcome.error());
        });
    }
    EXPECT_EQ(last, Error::io("simulated WebSocket queue full"));
}

TEST(HttpCurlWebSocket, NeedsALibraryWithWebSocketSupport) {
    if (!linux::libcurl_loaded()) GTEST_SKIP() << "no libcurl on this machine";
    auto transport = linux::make_curl_transport(TransportSettings{});
    auto events = std::make_shared<std::vector<WsEvent>>();
    auto sink = std::make_shared<const std::function<void(WsEvent)>>(
        [events](WsEvent event) { events->push_back(std::move(event)); });
    WireRequest request;
    request.url = "ws://127.0.0.1:1/";
    auto socket = transport->start_websocket(request, sink);
    if (linux::libcurl_version() >= 0x080B00) GTEST_SKIP() << "this libcurl speaks WebSocket";
    ASSERT_EQ(events->size(), 1u);
    EXPECT_EQ(std::get<WsEvent::Failed>((*events)[0].value).error, Error::unsupported());
    std::optional<Error> sent;
    socket->send(WsMessage{WsMessage::Text{"x"}}, [&](std::expected<void, Error> outcome) { sent = outcome.error(); });
    EXPECT_EQ(sent, Error::unsupported());
    EXPECT_FALSE(transport->capabilities().flags[11]);
}

}  // namespace
