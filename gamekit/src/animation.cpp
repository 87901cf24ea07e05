#include "gamekit/animation.hpp"

#include <string>
#include <utility>

#include "qel/borrow_cell.hpp"
#include "qel/panic.hpp"
#include "qel_core/toolbar/toolbar.hpp"
#include "qel_pieces/decorators.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/signal.hpp"

namespace gamekit::animation {

namespace {

struct PendingSetup {
    Condition condition;
    Tick tick;
};

class AnimatorPiece final : public qel_pieces::Piece {
public:
    AnimatorPiece(Condition condition, Tick tick)
        : pending_("gamekit: the animator is already being mounted",
                   std::optional<PendingSetup>(PendingSetup{std::move(condition), std::move(tick)})) {}

    qel_core::NodeId build(const qel_core::NodeId& parent) override {
        std::optional<PendingSetup> taken;
        {
            auto cell = pending_.borrow_mut();
            taken = std::exchange(*cell, std::nullopt);
        }
        if (taken) setup(std::move(taken->condition), std::move(taken->tick));
        return mount_placeholder(parent);
    }

private:
    // The animator shows nothing and takes no room; the label only anchors it in the tree.
    static qel_core::NodeId mount_placeholder(const qel_core::NodeId& parent) {
        qel_pieces::decorators::FrameDecorator frame;
        frame.width = std::optional<double>(0.0);
        frame.height = std::optional<double>(0.0);
        frame.child = qel_pieces::ChildBuilder([](const qel_core::NodeId& inner_parent) {
            return qel_pieces::leaves::mount_label(qel_pieces::leaves::Label(qel_pieces::Text(std::string())),
                                                   inner_parent);
        });
        return qel_pieces::decorators::frame(std::move(frame), parent);
    }

    qel::BorrowCell<std::optional<PendingSetup>> pending_;
};

}  // namespace

qel_pieces::BoxedPiece animator(Condition condition, Tick tick) {
    return std::make_unique<AnimatorPiece>(std::move(condition), std::move(tick));
}

void setup(Condition condition, Tick tick) {
    qel_core::NodeId host = qel_core::toolbar::current_scope();
    auto subscription = std::make_shared<std::optional<std::uint64_t>>();
    qel_reactive::on_cleanup(qel_reactive::current_owner(), [subscription] { release(subscription); });
    auto tick_cell = std::make_shared<std::optional<Tick>>(std::move(tick));
    qel_reactive::Effect effect([condition = std::move(condition), subscription, host, tick_cell] {
        subscribe(condition, subscription, host, tick_cell);
    });
}

void subscribe(const Condition& condition, const SubscriptionCell& subscription, qel_core::NodeId host,
               const TickCell& tick) {
    bool running = condition();
    std::optional<std::uint64_t> id = *subscription;
    if (!running) {
        if (id) qel_core::frame::set_mode_off(*id);
        return;
    }
    if (id) {
        qel_core::frame::set_mode_on(*id);
        return;
    }
    if (!*tick) qel::panic("one subscription per scope");
    Tick handler = std::move(**tick);
    tick->reset();
    std::uint64_t created = qel_core::frame::subscribe(host, std::move(handler));
    qel_core::frame::arm(host);
    *subscription = created;
}

void release(const SubscriptionCell& subscription) {
    std::optional<std::uint64_t> id = std::exchange(*subscription, std::nullopt);
    if (id) qel_core::frame::drop_subscription(*id);
}

}  // namespace gamekit::animation
