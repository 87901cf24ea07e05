#pragma once
// An action: what a command needs to appear as a control (element id, title, icon, enabled
// condition, the work itself) together with the owner current when it was made. Once that owner is
// disposed the action does nothing, and a button made from it shows an empty title and stays
// disabled. UI thread only.

#include "qel_pieces/sources.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_pieces/modifiers.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_pieces/text.hpp"
#include "qel_reactive/runtime.hpp"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace qel_pieces {

struct Action {
    using Callback = std::shared_ptr<const std::function<void()>>;
    // Absent, a built-in symbol or a named icon.
    using ActionIcon = std::variant<std::monostate, std::uint8_t, std::string>;

    ElementId id;
    Text title;
    ActionIcon icon;
    Callback callback;
    qel_reactive::OwnerKey owner;
    Source<bool> enabled{true};
    // Carried for callers; nothing here reads them.
    std::shared_ptr<const std::any> value;
    std::optional<std::string> text;

    // Enabled, without an icon, owned by the owner current now.
    Action(ElementId id, Text title, Callback callback);
    template <class F>
    requires std::is_invocable_v<F&> Action(ElementId id, Text title, F&& callback)
        : Action(std::move(id), std::move(title),
                 std::make_shared<const std::function<void()>>(std::forward<F>(callback))) {}

    // Runs the callback, untracked, when the owner is alive and the action enabled; answers
    // whether it ran.
    bool activate() const;
    // A button showing the action, carrying its element id.
    WrappedPiece into_button() const;
};

}  // namespace qel_pieces
