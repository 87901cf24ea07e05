// Actions and the buttons made from them.
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "qel_core/tree/mount.hpp"
#include "qel_pieces/actions.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_pieces {

Action::Action(ElementId id, Text title, Callback callback)
    : id(std::move(id)), title(std::move(title)), callback(std::move(callback)), owner(qel_reactive::current_owner()) {}

bool Action::activate() const {
    // An activation from inside an effect or memo must not subscribe it to what the action reads.
    return qel_reactive::untrack([this] {
        if (!qel_reactive::owner_alive(owner)) return false;
        if (!enabled.get()) return false;
        if (callback) (*callback)();
        return true;
    });
}

WrappedPiece Action::into_button() const {
    Action for_title = *this;
    Action for_enabled = *this;
    Action for_press = *this;

    // The title is read with tracking as the caller has it, so the button's title effect follows
    // the action's title (a localised title follows the locale).
    leaves::Button button = leaves::Button(Text::dynamic([action = std::move(for_title)]() -> std::string {
                                if (!qel_reactive::owner_alive(action.owner)) return {};
                                return text_get(action.title);
                            }))
                                .enabled_when([action = std::move(for_enabled)] {
                                    return qel_reactive::owner_alive(action.owner) && action.enabled.get();
                                })
                                .on_press([action = std::move(for_press)] { action.activate(); });
    if (const auto* symbol = std::get_if<std::uint8_t>(&icon)) {
        button.icon = leaves::Icon{*symbol};
    } else if (const auto* name = std::get_if<std::string>(&icon)) {
        button.icon = leaves::Icon{*name};
    }

    WrappedPiece piece;
    piece.inner = make_piece([button = std::move(button)](const NodeId& parent) mutable {
        return leaves::mount_button(std::move(button), parent);
    });
    return with_element_id(std::move(piece), id);
}

}  // namespace qel_pieces
