#pragma once
// Code that runs once per displayed frame of a node for as long as it wants to (animations,
// physics). While at least one subscription of a node is on, exactly one native frame request is
// outstanding for it; each frame calls the node's switched-on callbacks in subscription order. A
// callback answering true (finished) is switched off and stays registered. Delivery pauses while
// the application is in the background.

#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace qel_core {

// Seconds since the process-wide start instant: the clock animations are timed with.
double clock_seconds();

}  // namespace qel_core

namespace qel_core::frame {

// What a backend passes for one frame, in seconds.
struct FrameInfo {
    std::optional<double> deadline;
    double time = 0;
};

struct Duration {
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;
    double as_seconds() const { return static_cast<double>(seconds) + nanos / 1e9; }
    friend bool operator==(const Duration&, const Duration&) = default;
};

// What a callback receives: the frame's time, the time since this callback's previous frame (0 on
// its first frame after a switch or a resume) and, when the backend gives one, the deadline.
struct FrameTick {
    std::optional<Duration> deadline;
    Duration time;
    Duration delta;
};

// Answers true when it is finished.
using FrameHandler = std::move_only_function<bool(const FrameTick&)>;
// One frame's delivery, run once.
using FrameSink = std::move_only_function<void(FrameInfo)>;
// Dropping it cancels the native request.
using CancelHandle = std::shared_ptr<void>;

// How the next frame of a node is asked for.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    virtual CancelHandle request_frame(NodeId node, FrameSink sink) = 0;
};

// The host over the tree's `add_frame_callback`: the first frame is delivered, the request ends
// when its handle is dropped.
class TreeFrameHost final : public FrameHost {
public:
    CancelHandle request_frame(NodeId node, FrameSink sink) override;
};

// Installs the host of this thread (none: no frame is requested, subscriptions stay registered).
void set_frame_host(std::shared_ptr<FrameHost> host);

// A subscription that is on; the caller then calls `arm` for the node.
std::uint64_t subscribe(NodeId node, FrameHandler handler);
void set_mode_on(std::uint64_t subscription);
void set_mode_off(std::uint64_t subscription);
void unsubscribe(std::uint64_t subscription);
inline void drop_subscription(std::uint64_t subscription) { unsubscribe(subscription); }
// Requests the node's next frame if it needs one.
void arm(NodeId node);
// Removes the node's record and every subscription of it (a window was closed).
void forget_node(NodeId node);
// The lifecycle pauses delivery in the background and resumes it in the foreground.
void set_paused(bool paused);

// The backend's registry of one-shot frame callables, held by number.
std::uint64_t register_source(FrameSink sink);
void deliver_tick(std::uint64_t source, FrameInfo info);
void remove_source(std::uint64_t source);

}  // namespace qel_core::frame
