#pragma once
// The confirmation: a question with cancel and confirm buttons whose answer an asynchronous task
// awaits. It lives beside the localised texts because its default button labels are the
// framework's own translated words.

#include "qel_core/present/present.hpp"
#include "qel_core/tasks/future.hpp"
#include "qel_pieces/text.hpp"

#include <optional>
#include <string>

namespace qel_localization_ui::dialogs {

class Confirm {
public:
    // The title is read now, untracked; the button labels are formatted in the active locale now,
    // so a later change of language leaves this confirmation's buttons as they are.
    explicit Confirm(const qel_pieces::Text& title);

    Confirm message(const qel_pieces::Text& text) &&;
    Confirm confirm_label(const qel_pieces::Text& text) &&;
    Confirm destructive() &&;

    // The alert this confirmation presents.
    qel_core::present::PresentationSpec spec() const;
    // True exactly when the user chose the confirm button.
    qel_core::present::Future<bool> into_task() &&;

private:
    std::string title_;
    std::string confirm_label_;
    std::string cancel_label_;
    std::optional<std::string> message_;
    bool destructive_ = false;
};

}  // namespace qel_localization_ui::dialogs

// The pieces' name for the confirmation.
namespace qel_pieces::dialogs {

using qel_localization_ui::dialogs::Confirm;

}  // namespace qel_pieces::dialogs
