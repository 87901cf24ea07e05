#include "qel_localization_ui/dialogs.hpp"

#include <utility>

#include "qel_localization/localizer.hpp"
#include "qel_reactive/reactive.hpp"

namespace qel_localization_ui::dialogs {

namespace present = qel_core::present;

using qel_pieces::Text;
using qel_pieces::text_get_untracked;

Confirm::Confirm(const Text& title)
    : title_(text_get_untracked(title)),
      confirm_label_(qel_reactive::untrack([] { return qel_localization::tr("qel_ok"); })),
      cancel_label_(qel_reactive::untrack([] { return qel_localization::tr("qel_cancel"); })) {}

Confirm Confirm::message(const Text& text) && {
    message_ = text_get_untracked(text);
    return std::move(*this);
}

Confirm Confirm::confirm_label(const Text& text) && {
    confirm_label_ = text_get_untracked(text);
    return std::move(*this);
}

Confirm Confirm::destructive() && {
    destructive_ = true;
    return std::move(*this);
}

present::PresentationSpec Confirm::spec() const {
    present::Alert alert;
    alert.title = title_;
    alert.message = message_;
    alert.buttons = {{cancel_label_, present::ButtonRole::Cancel},
                     {confirm_label_, destructive_ ? present::ButtonRole::Destructive : present::ButtonRole::Primary}};
    return present::PresentationSpec{std::move(alert)};
}

namespace {

present::Future<bool> await_confirmation(present::PresentationSpec spec) {
    present::Response response = co_await present::begin(std::move(spec));
    co_return response.chosen_button() == std::optional<std::uint64_t>(1);
}

}  // namespace

present::Future<bool> Confirm::into_task() && { return await_confirmation(spec()); }

}  // namespace qel_localization_ui::dialogs
