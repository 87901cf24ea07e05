#include "qel_piece_settings/model.hpp"

#include <algorithm>
#include <cstdio>

#include "qel_reactive/signal.hpp"

namespace qel_piece_settings {

bool BoolValue::get() const {
    if (const Function* function = std::get_if<Function>(&value_)) return (*function) && (**function)();
    return std::get<bool>(value_);
}

bool BoolValue::get_untracked() const {
    return qel_reactive::untrack([this] { return get(); });
}

bool enabled_now(const std::optional<BoolValue>& value) { return !value || value->get_untracked(); }

GroupIcon icon_named(std::string_view name) { return GroupIcon{std::string(name)}; }

RowKind SettingsRow::kind() const { return static_cast<RowKind>(payload.index()); }

SettingsRow SettingsRow::subtitle_text(Text text) && {
    subtitle = std::move(text);
    return std::move(*this);
}

SettingsRow SettingsRow::confirm(Text text) && {
    if (auto* action = std::get_if<kind::Action>(&payload)) action->confirmation = std::move(text);
    return std::move(*this);
}

SettingsRow SettingsRow::confirm_detail(Text text) && {
    if (auto* action = std::get_if<kind::Action>(&payload)) action->confirmation_detail = std::move(text);
    return std::move(*this);
}

SettingsRow SettingsRow::destructive() && {
    if (auto* action = std::get_if<kind::Action>(&payload)) action->destructive = true;
    return std::move(*this);
}

SettingsRow SettingsRow::with_element_id(ElementId id) && {
    element_id = std::move(id);
    return std::move(*this);
}

SettingsRow SettingsRow::enabled_when(BoolValue value) && {
    enabled = std::move(value);
    return std::move(*this);
}

SettingsRow SettingsRow::busy_when(BoolValue value) && {
    if (auto* action = std::get_if<kind::Action>(&payload)) action->busy = std::move(value);
    return std::move(*this);
}

SettingsRow SettingsRow::visible_when(Predicate predicate) && {
    visible = std::move(predicate);
    return std::move(*this);
}

bool row_visible(const SettingsRow& row) { return !row.visible || (*row.visible)(); }

std::string keyed_id(std::string_view family, std::string_view key) {
    std::string id(family);
    id.push_back(':');
    for (unsigned char c : key) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            id.push_back(static_cast<char>(c));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            id.append(escaped, 3);
        }
    }
    return id;
}

namespace {

SettingsRow make_row(Text title, RowPayload payload) {
    SettingsRow row{std::nullopt, std::move(payload), std::move(title), std::nullopt, std::nullopt, {}, nullptr};
    return row;
}

}  // namespace

SettingsRow toggle(Text title, const qel_part_preferences::TypedPreference<bool>& preference) {
    SettingsRow row = make_row(std::move(title), kind::Toggle{preference.signal()});
    row.element_id = ElementId(keyed_id("pref", preference.key));
    return row;
}

SettingsRow toggle_signal(Text title, qel_reactive::Signal<bool> value) {
    return make_row(std::move(title), kind::Toggle{value});
}

SettingsRow choice(Text title, std::vector<Text> labels, qel_reactive::Signal<std::uint64_t> selected,
                   bool inline_choice) {
    return make_row(std::move(title), kind::Choice{std::move(labels), selected, inline_choice});
}

SettingsRow slider(Text title, double minimum, double maximum, qel_reactive::Signal<double> value,
                   std::optional<double> step, ValueFormat format) {
    if (minimum > maximum) std::swap(minimum, maximum);
    return make_row(std::move(title), kind::Slider{step, minimum, maximum, value, std::move(format)});
}

SettingsRow stepper(Text title, qel_reactive::Signal<double> value, double step, double minimum, double maximum) {
    if (minimum > maximum) std::swap(minimum, maximum);
    return make_row(std::move(title), kind::Stepper{value, step, minimum, maximum});
}

SettingsRow text_field(Text title, qel_reactive::Signal<std::string> value, std::optional<Text> placeholder,
                       bool secure) {
    return make_row(std::move(title), kind::TextField{std::move(placeholder), value, secure});
}

SettingsRow action(Text title, qel_piece_settings::Action closure) {
    return make_row(std::move(title),
                    kind::Action{std::nullopt, std::nullopt, std::nullopt, std::move(closure), false});
}

SettingsRow link(Text title, std::string address) { return make_row(std::move(title), kind::Link{std::move(address)}); }

SettingsRow navigation(Text title, PieceBuilder page) {
    return make_row(std::move(title), kind::Navigation{std::move(page)});
}

SettingsRow value_row(Text title, Text value, bool copyable) {
    return make_row(std::move(title), kind::Value{std::move(value), copyable});
}

SettingsRow caption(Text title) { return make_row(std::move(title), kind::CaptionOnly{}); }

SettingsRow slot_row(Text title, PieceBuilder build) {
    return make_row(std::move(title), kind::Slot{std::move(build)});
}

SettingsSection SettingsSection::row(SettingsRow row) && {
    rows.push_back(std::move(row));
    return std::move(*this);
}

SettingsGroup SettingsGroup::section(SettingsSection section) && {
    sections.push_back(std::move(section));
    return std::move(*this);
}

SettingsGroup SettingsGroup::row(SettingsRow row) && {
    if (!sections.empty() && !sections.back().header && !sections.back().footer) {
        sections.back().rows.push_back(std::move(row));
    } else {
        SettingsSection fresh;
        fresh.rows.push_back(std::move(row));
        sections.push_back(std::move(fresh));
    }
    return std::move(*this);
}

bool group_visible(const SettingsGroup& group) { return !group.visible || (*group.visible)(); }

namespace {

struct BuildIdentity {
    std::optional<std::string> version;
    std::optional<std::string> build;
};

BuildIdentity& build_identity() {
    static BuildIdentity identity;
    return identity;
}

}  // namespace

void set_build_identity(std::optional<std::string> version, std::optional<std::string> build) {
    build_identity() = BuildIdentity{std::move(version), std::move(build)};
}

About About::make() {
    About about;
    about.version = build_identity().version;
    about.build = build_identity().build;
    return about;
}

Preferences Preferences::group(SettingsGroup group) && {
    groups.push_back(std::move(group));
    return std::move(*this);
}

Preferences Preferences::provider(const SettingsProvider& provider) && {
    providers.push_back(&provider);
    return std::move(*this);
}

Preferences Preferences::about(About about) && {
    about_content = std::move(about);
    return std::move(*this);
}

}  // namespace qel_piece_settings
