#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qel_core/tree/frame.hpp"
#include "qel_test/fresh_thread.hpp"

namespace frame = qel_core::frame;
using frame::Duration;
using frame::FrameInfo;
using frame::FrameTick;
using qel_core::NodeId;

namespace {

// Keeps the requests; the test delivers frames or sees them cancelled.
struct FakeFrameHost : frame::FrameHost {
    struct Request {
        NodeId node;
        frame::FrameSink sink;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };
    std::vector<Request> requests;

    frame::CancelHandle request_frame(NodeId node, frame::FrameSink sink) override {
        Request& request = requests.emplace_back(Request{node, std::move(sink)});
        auto cancelled = request.cancelled;
        return std::shared_ptr<void>(nullptr, [cancelled](void*) { *cancelled = true; });
    }

    std::size_t outstanding() const {
        std::size_t count = 0;
        for (const Request& request : requests) count += (request.sink && !*request.cancelled) ? 1 : 0;
        return count;
    }
    // Delivers the frame of the request made last (cancelled or not, as a late frame would be).
    void frame(double time, std::optional<double> deadline = std::nullopt) {
        frame::FrameSink sink = std::move(requests.back().sink);
        requests.back().sink = nullptr;
        sink(FrameInfo{deadline, time});
    }
};

struct Calls {
    std::vector<std::string> names;
    std::vector<FrameTick> ticks;
};

struct FrameFixture {
    std::shared_ptr<FakeFrameHost> host = std::make_shared<FakeFrameHost>();
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    NodeId node{1, 7};

    FrameFixture() { frame::set_frame_host(host); }

    // A subscription that records its ticks and answers `finished` (once, when set).
    std::uint64_t subscribe(std::string name, std::shared_ptr<bool> finished = nullptr) {
        auto calls_ref = calls;
        std::uint64_t id = frame::subscribe(node, [calls_ref, name, finished](const FrameTick& tick) {
            calls_ref->names.push_back(name);
            calls_ref->ticks.push_back(tick);
            return finished && *finished;
        });
        frame::arm(node);
        return id;
    }
};

Duration seconds(double value) {
    auto whole = static_cast<std::uint64_t>(value);
    return Duration{whole, static_cast<std::uint32_t>(std::llround((value - whole) * 1e9))};
}

TEST(FrameCallbacks, SubscriptionsOfANodeRunInOrderUnderOneRequest) {
    qel_test::on_fresh_thread([] {
        FrameFixture f;
        f.subscribe("a");
        f.subscribe("b");
        EXPECT_EQ(f.host->requests.size(), 1u);
        f.host->frame(1.0);
        f.host->frame(1.5);
        EXPECT_EQ(f.calls->names, (std::vector<std::string>{"a", "b", "a", "b"}));
        EXPECT_EQ(f.calls->ticks[0].delta, seconds(0));
        EXPECT_EQ(f.calls->ticks[2].time, seconds(1.5));
        EXPECT_EQ(f.calls->ticks[2].delta, seconds(0.5));
        EXPECT_EQ(f.host->outstanding(), 1u);
    });
}

TEST(FrameCallbacks, AFinishedCallbackRestsUntilSwitchedOnAgainAndThenStartsAtDeltaZero) {
    qel_test::on_fresh_thread([] {
        FrameFixture f;
        auto finished = std::make_shared<bool>(true);
        std::uint64_t id = f.subscribe("a", finished);
        f.host->frame(1.0);
        // Nothing left on: no further request.
        EXPECT_EQ(f.host->outstanding(), 0u);
        *finished = false;
        frame::set_mode_on(id);
        f.host->frame(3.0);
        f.host->frame(3.25);
        ASSERT_EQ(f.calls->ticks.size(), 3u);
        EXPECT_EQ(f.calls->ticks[1].delta, seconds(0));
        EXPECT_EQ(f.calls->ticks[2].delta, seconds(0.25));
    });
}

TEST(FrameCallbacks, AClockSteppingBackGivesTheEarlierTimeAgainAndDeltaZero) {
    qel_test::on_fresh_thread([] {
        FrameFixture f;
        f.subscribe("a");
        f.host->frame(2.0);
        f.host->frame(1.0);
        f.host->frame(2.5);
        ASSERT_EQ(f.calls->ticks.size(), 3u);
        EXPECT_EQ(f.calls->ticks[1].time, seconds(2.0));
        EXPECT_EQ(f.calls->ticks[1].delta, seconds(0));
        EXPECT_EQ(f.calls->ticks[2].delta, seconds(0.5));
    });
}

TEST(FrameCallbacks, SwitchingTheLastSubscriptionOffCancelsTheRequestAndALateFrameDoesNothing) {
    qel_test::on_fresh_thread([] {
        FrameFixture f;
        std::uint64_t id = f.subscribe("a");
        frame::set_mode_off(id);
        EXPECT_TRUE(*f.host->requests[0].cancelled);
        f.host->frame(1.0);
        EXPECT_TRUE(f.calls->names.empty());
        EXPECT_EQ(f.host->requests.size(), 1u);
    });
}

TEST(FrameCallbacks, NothingIsDeliveredWhilePausedAndTheFirstFrameAfterResumingHasDeltaZero) {
    qel_test::on_fresh_thread([] {
        FrameFixture f;
        f.subscribe("a");
        f.host->frame(1.0);
        frame::set_paused(true);
        EXPECT_EQ(f.host->outstanding(), 0u);
        f.host->frame(2.0);  // late frame of the cancelled request
        EXPECT_EQ(f.calls->names.size(), 1u);
        frame::set_paused(false);
        EXPECT_EQ(f.host->outstanding(), 1u);
        f.host->frame(9.0);
        ASSERT_EQ(f.calls->ticks.size(), 2u);
        EXPECT_EQ(f.calls->ticks[1].delta, seconds(0));
    });
}

TEST(FrameCallbacks, ASubscriptionRemovedDuringAFrameIsSkippedAndTheNodeRests) {
    qel_test::on_fresh_thread([] {
        FrameFixture f;
        auto calls = f.calls;
        std::uint64_t later = 0;
        auto later_ref = std::make_shared<std::uint64_t>(0);
        frame::subscribe(f.node, [calls, later_ref](const FrameTick&) {
            calls->names.push_back("first");
            frame::unsubscribe(*later_ref);
            return true;
        });
        later = f.subscribe("second");
        *later_ref = later;
        f.host->frame(1.0);
        EXPECT_EQ(f.calls->names, (std::vector<std::string>{"first"}));
        EXPECT_EQ(f.host->outstanding(), 0u);
        EXPECT_EQ(f.host->requests.size(), 1u);
    });
}

TEST(FrameCallbacks, AnUnusableFrameTimeDeliversNothingAndRearms) {
    for (double time : {std::nan(""), -1.0, std::numeric_limits<double>::infinity(), 1e20}) {
        qel_test::on_fresh_thread([time] {
            FrameFixture f;
            f.subscribe("a");
            f.host->frame(time);
            EXPECT_TRUE(f.calls->names.empty()) << time;
            EXPECT_EQ(f.host->requests.size(), 2u) << time;
            EXPECT_EQ(f.host->outstanding(), 1u) << time;
        });
    }
}

TEST(FrameCallbacks, TheDeadlineIsGivenOnlyWhenItIsUsable) {
    struct Case {
        std::optional<double> deadline;
        std::optional<Duration> expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt}, {1.0166666667, Duration{1, 16666667}},
        {0.5, std::nullopt},  // earlier than the frame
        {std::nan(""), std::nullopt}, {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        qel_test::on_fresh_thread([&c] {
            FrameFixture f;
            f.subscribe("a");
            f.host->frame(1.0, c.deadline);
            ASSERT_EQ(f.calls->ticks.size(), 1u);
            EXPECT_EQ(f.calls->ticks[0].deadline, c.expected);
        });
    }
}

TEST(FrameCallbacks, ForgettingANodeDropsItsSubscriptionsAndItsRequest) {
    qel_test::on_fresh_thread([] {
        FrameFixture f;
        std::uint64_t id = f.subscribe("a");
        frame::forget_node(f.node);
        EXPECT_TRUE(*f.host->requests[0].cancelled);
        f.host->frame(1.0);
        frame::set_mode_on(id);
        EXPECT_TRUE(f.calls->names.empty());
        EXPECT_EQ(f.host->requests.size(), 1u);
    });
}

TEST(FrameSources, ATickReachesItsCallableOnceAndUnknownIdsAreIgnored) {
    qel_test::on_fresh_thread([] {
        std::vector<double> times;
        std::uint64_t first = frame::register_source([&](FrameInfo info) { times.push_back(info.time); });
        std::uint64_t second = frame::register_source([&](FrameInfo info) { times.push_back(-info.time); });
        EXPECT_EQ(first, 1u);
        EXPECT_EQ(second, 2u);
        frame::deliver_tick(first, FrameInfo{std::nullopt, 0.25});
        frame::deliver_tick(first, FrameInfo{std::nullopt, 0.5});
        frame::remove_source(second);
        frame::deliver_tick(second, FrameInfo{std::nullopt, 1.0});
        frame::deliver_tick(42, FrameInfo{std::nullopt, 1.0});
        EXPECT_EQ(times, (std::vector<double>{0.25}));
    });
}

}  // namespace
