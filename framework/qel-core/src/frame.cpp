#include "qel_core/tree/frame.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel/saturating.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/signal.hpp"
#include "qel_spec/platform.hpp"

namespace qel_core {

double clock_seconds() { return qel_spec::monotonic_seconds(); }

}  // namespace qel_core

namespace qel_core::frame {

namespace {

using SharedHandler = std::shared_ptr<qel::BorrowCell<FrameHandler>>;

struct Subscription {
    std::uint64_t id = 0;
    std::optional<double> last_time;
    NodeId node;
    SharedHandler handler;
    // Bumped by every switch or reset: a delivery prepared under an older one is dropped.
    std::uint64_t generation = 0;
    bool on = true;
};

struct NodeFrameState {
    CancelHandle handle;
    // Bumped when the request is released: a frame carrying an older one is ignored.
    std::uint64_t generation = 0;
    bool armed = false;
    bool delivering = false;
};

struct Maps {
    // Ordered by id: the order callbacks run in.
    std::map<std::uint64_t, Subscription> subscriptions;
    std::unordered_map<NodeId, NodeFrameState> nodes;
};

struct FramePart {
    qel::BorrowCell<std::unordered_map<std::uint64_t, FrameSink>> sources{"qel: frame sources already borrowed"};
    std::uint64_t source_counter = 0;
    qel::BorrowCell<Maps> maps{"qel: frame subscriptions already borrowed"};
    std::shared_ptr<FrameHost> host;
    std::uint64_t subscription_counter = 0;
    bool paused = false;
    bool first_frame_seen = false;
    double first_frame_time = 0;
    double latest_frame_time = 0;
};

FramePart& part() { return tree::TreeState::get().part<FramePart>(); }

bool has_subscription_on(const Maps& maps, NodeId node) {
    return std::any_of(maps.subscriptions.begin(), maps.subscriptions.end(),
                       [node](const auto& entry) { return entry.second.node == node && entry.second.on; });
}

// The handle of a node nobody needs frames of any more (or of every node while paused); the caller
// drops it once no borrow is held.
CancelHandle release_if_idle(FramePart& frames, NodeId node) {
    auto maps = frames.maps.borrow_mut();
    if (!frames.paused && has_subscription_on(*maps, node)) return {};
    auto found = maps->nodes.find(node);
    if (found == maps->nodes.end()) return {};
    ++found->second.generation;
    found->second.armed = false;
    return std::move(found->second.handle);
}

void release_and_arm(FramePart& frames, NodeId node) {
    release_if_idle(frames, node).reset();
    arm(node);
}

// Seconds in [0, 2^64) to the nearest nanosecond.
Duration to_duration(double seconds) {
    double whole = std::floor(seconds);
    auto nanos = static_cast<std::int64_t>(std::llround((seconds - whole) * 1e9));
    auto full = qel::saturating_cast<std::uint64_t>(whole);
    if (nanos >= 1'000'000'000) {
        nanos -= 1'000'000'000;
        if (full != UINT64_MAX) ++full;
    }
    return Duration{full, static_cast<std::uint32_t>(nanos)};
}

struct Due {
    std::uint64_t id;
    std::uint64_t generation;
    SharedHandler handler;
};

std::vector<Due> collect_due(FramePart& frames, NodeId node, std::uint64_t generation, double time) {
    std::vector<Due> due;
    CancelHandle fired;
    {
        auto maps = frames.maps.borrow_mut();
        auto found = maps->nodes.find(node);
        if (found == maps->nodes.end() || !found->second.armed || found->second.generation != generation) {
            return due;
        }
        found->second.armed = false;
        fired = std::move(found->second.handle);
        if (std::isfinite(time) && time >= 0 && time < 18446744073709551616.0) {
            found->second.delivering = true;
            for (const auto& [id, subscription] : maps->subscriptions) {
                if (subscription.node == node && subscription.on) {
                    due.push_back(Due{id, subscription.generation, subscription.handler});
                }
            }
        }
    }
    return due;
}

std::optional<FrameTick> tick_for(FramePart& frames, const Due& entry, double time, std::optional<double> deadline) {
    auto maps = frames.maps.borrow_mut();
    auto found = maps->subscriptions.find(entry.id);
    if (found == maps->subscriptions.end()) return std::nullopt;
    Subscription& subscription = found->second;
    if (!subscription.on || subscription.generation != entry.generation) return std::nullopt;
    double tick_time = time;
    double delta = 0;
    if (subscription.last_time) {
        // A frame clock that steps back does not make time run backwards for the subscription.
        tick_time = std::max(time, *subscription.last_time);
        delta = tick_time - *subscription.last_time;
    }
    subscription.last_time = tick_time;
    FrameTick tick{std::nullopt, to_duration(tick_time), to_duration(delta)};
    if (deadline && std::isfinite(*deadline) && *deadline >= 0 && *deadline >= tick_time) {
        tick.deadline = to_duration(*deadline);
    }
    return tick;
}

void deliver(FramePart& frames, const std::vector<Due>& due, const FrameInfo& info) {
    for (const Due& entry : due) {
        std::optional<FrameTick> tick = tick_for(frames, entry, info.time, info.deadline);
        if (!tick) continue;
        bool finished = true;
        // A handler already running further up the stack is not entered again.
        if (!entry.handler->is_borrowed()) {
            auto handler = entry.handler->borrow_mut();
            finished = (*handler)(*tick);
        }
        if (!finished) continue;
        auto maps = frames.maps.borrow_mut();
        auto found = maps->subscriptions.find(entry.id);
        if (found != maps->subscriptions.end() && found->second.generation == entry.generation) {
            found->second.on = false;
            found->second.last_time.reset();
        }
    }
}

void on_frame(NodeId node, std::uint64_t generation, FrameInfo info) {
    tree::TreeState* state = tree::TreeState::try_get();
    if (state == nullptr) return;
    FramePart& frames = state->part<FramePart>();
    if (!frames.first_frame_seen) {
        frames.first_frame_seen = true;
        frames.first_frame_time = info.time;
    }
    frames.latest_frame_time = info.time;

    std::vector<Due> due = collect_due(frames, node, generation, info.time);
    {
        // Also when a handler fails: a node left marked as delivering would never be armed again.
        struct EndDelivery {
            FramePart& frames;
            NodeId node;
            ~EndDelivery() {
                auto maps = frames.maps.borrow_mut();
                auto found = maps->nodes.find(node);
                if (found != maps->nodes.end()) found->second.delivering = false;
            }
        } end_delivery{frames, node};
        qel_reactive::batch([&] { deliver(frames, due, info); });
        qel_reactive::flush_now();
    }
    release_and_arm(frames, node);
}

void set_mode(std::uint64_t id, bool on) {
    FramePart& frames = part();
    NodeId node;
    {
        auto maps = frames.maps.borrow_mut();
        auto found = maps->subscriptions.find(id);
        if (found == maps->subscriptions.end()) return;
        Subscription& subscription = found->second;
        if (subscription.on != on) {
            subscription.on = on;
            ++subscription.generation;
            subscription.last_time.reset();
        }
        node = subscription.node;
    }
    release_and_arm(frames, node);
}

}  // namespace

CancelHandle TreeFrameHost::request_frame(NodeId node, FrameSink sink) {
    auto pending = std::make_shared<FrameSink>(std::move(sink));
    return tree::add_frame_callback(node, [pending](double time) {
        if (!*pending) return;
        FrameSink once = std::exchange(*pending, nullptr);
        once(FrameInfo{std::nullopt, time});
    });
}

void set_frame_host(std::shared_ptr<FrameHost> host) { part().host = std::move(host); }

std::uint64_t subscribe(NodeId node, FrameHandler handler) {
    FramePart& frames = part();
    std::optional<Subscription> replaced;
    std::uint64_t id = 0;
    {
        auto maps = frames.maps.borrow_mut();
        id = ++frames.subscription_counter;
        auto shared =
            std::make_shared<qel::BorrowCell<FrameHandler>>("qel: frame handler already running", std::move(handler));
        auto [slot, inserted] = maps->subscriptions.try_emplace(id);
        if (!inserted) replaced = std::move(slot->second);
        slot->second = Subscription{id, std::nullopt, node, std::move(shared), 0, true};
    }
    return id;
}

void set_mode_on(std::uint64_t subscription) { set_mode(subscription, true); }
void set_mode_off(std::uint64_t subscription) { set_mode(subscription, false); }

void unsubscribe(std::uint64_t id) {
    FramePart& frames = part();
    SharedHandler dropped;
    NodeId node;
    {
        auto maps = frames.maps.borrow_mut();
        auto found = maps->subscriptions.find(id);
        if (found == maps->subscriptions.end()) return;
        node = found->second.node;
        dropped = std::move(found->second.handler);
        maps->subscriptions.erase(found);
    }
    dropped.reset();
    release_and_arm(frames, node);
}

void arm(NodeId node) {
    FramePart& frames = part();
    if (frames.paused || !frames.host) return;
    std::uint64_t generation = 0;
    {
        auto maps = frames.maps.borrow_mut();
        if (!has_subscription_on(*maps, node)) return;
        NodeFrameState& record = maps->nodes[node];
        if (record.armed || record.delivering) return;
        record.armed = true;
        generation = record.generation;
    }
    std::shared_ptr<FrameHost> host = frames.host;
    CancelHandle handle =
        host->request_frame(node, [node, generation](FrameInfo info) { on_frame(node, generation, info); });
    CancelHandle previous;
    {
        auto maps = frames.maps.borrow_mut();
        auto found = maps->nodes.find(node);
        // When the record vanished meanwhile, the new handle is dropped below, cancelling it.
        if (found != maps->nodes.end()) previous = std::exchange(found->second.handle, std::move(handle));
    }
}

void forget_node(NodeId node) {
    FramePart& frames = part();
    std::vector<SharedHandler> handlers;
    CancelHandle handle;
    {
        auto maps = frames.maps.borrow_mut();
        for (auto it = maps->subscriptions.begin(); it != maps->subscriptions.end();) {
            if (it->second.node == node) {
                handlers.push_back(std::move(it->second.handler));
                it = maps->subscriptions.erase(it);
            } else {
                ++it;
            }
        }
        auto found = maps->nodes.find(node);
        if (found != maps->nodes.end()) {
            handle = std::move(found->second.handle);
            maps->nodes.erase(found);
        }
    }
}

void set_paused(bool paused) {
    FramePart& frames = part();
    if (frames.paused == paused) return;
    frames.paused = paused;
    std::vector<NodeId> nodes;
    auto gather = [&nodes](NodeId node) {
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
    };
    {
        auto maps = frames.maps.borrow_mut();
        for (auto& [id, subscription] : maps->subscriptions) {
            ++subscription.generation;
            subscription.last_time.reset();
            gather(subscription.node);
        }
        for (const auto& [node, record] : maps->nodes) gather(node);
    }
    for (NodeId node : nodes) release_and_arm(frames, node);
}

std::uint64_t register_source(FrameSink sink) {
    FramePart& frames = part();
    FrameSink replaced;
    std::uint64_t id = ++frames.source_counter;
    {
        auto sources = frames.sources.borrow_mut();
        FrameSink& slot = (*sources)[id];
        replaced = std::exchange(slot, std::move(sink));
    }
    return id;
}

void deliver_tick(std::uint64_t source, FrameInfo info) {
    FramePart& frames = part();
    FrameSink sink;
    {
        auto sources = frames.sources.borrow_mut();
        auto found = sources->find(source);
        if (found == sources->end()) return;
        sink = std::move(found->second);
        sources->erase(found);
    }
    if (sink) sink(info);
}

void remove_source(std::uint64_t source) {
    // A frame request released after the thread's state was destroyed: its source went with it.
    tree::TreeState* state = tree::TreeState::try_get();
    if (state == nullptr) return;
    FramePart& frames = state->part<FramePart>();
    FrameSink dropped;
    {
        auto sources = frames.sources.borrow_mut();
        auto found = sources->find(source);
        if (found == sources->end()) return;
        dropped = std::move(found->second);
        sources->erase(found);
    }
}

}  // namespace qel_core::frame
