#pragma once
// The animator: a per-frame callback of a screen that runs only while a condition holds and ends
// with the screen's owner scope. A screen places one `animator` piece among its children; the
// tick is called once per displayed frame of the node it was set up on while the condition is
// true, is paused when the condition turns false or the tick answers stop, and resumes once the
// condition is true again. A paused screen does no per-frame work.

#include "qel_core/tree/frame.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_pieces/piece.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace gamekit::animation {

// Reads signals; every signal or trigger it reads wakes the animator when it changes.
using Condition = std::function<bool()>;
// Called with each frame's timing; answers true to stop. A stopped tick runs again only after
// something the condition reads changes while the condition is true, so a tick that finishes its
// work must leave the condition false or be woken through a signal the condition reads.
using Tick = qel_core::frame::FrameHandler;

// The id of the frame subscription once one was made; shared by the effect and the cleanup.
using SubscriptionCell = std::shared_ptr<std::optional<std::uint64_t>>;
// Holds the tick until it is handed to the frame clock; empty for good afterwards.
using TickCell = std::shared_ptr<std::optional<Tick>>;

// The piece to place among a screen's children. Its first mount sets the animator up (a second
// mount of the same piece sets nothing up) and builds an empty 0 × 0 label that only gives it a
// place in the tree.
qel_pieces::BoxedPiece animator(Condition condition, Tick tick);

// Attaches the animator to the current scope node and owner: the subscription effect is created
// (and runs once at once) and the subscription is dropped when the owner scope ends.
void setup(Condition condition, Tick tick);

// The body of the subscription effect: pauses, resumes or creates the frame subscription as the
// condition says. Panics with "one subscription per scope" when it has to create a subscription
// but the tick was already given away.
void subscribe(const Condition& condition, const SubscriptionCell& subscription, qel_core::NodeId host,
               const TickCell& tick);

// The scope cleanup: ends the frame subscription, if one was made.
void release(const SubscriptionCell& subscription);

}  // namespace gamekit::animation
