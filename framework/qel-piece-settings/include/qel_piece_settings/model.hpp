#pragma once
// The settings model: an app describes its settings surface as plain values (groups of sections of
// rows, an About record and a few options) and hands them to `Preferences::install` once. Other
// packages contribute whole groups through `SettingsProvider` records in the PROVIDERS table.
// Values are built by small builder operations; cloning a group copies texts and shares closures,
// signals and image bytes.

#include "qel_pieces/modifiers.hpp"
#include "qel_core/tree/link_table.hpp"
#include "qel_part_preferences/typed.hpp"
#include "qel_pieces/piece.hpp"
#include "qel_pieces/text.hpp"
#include "qel_reactive/signal.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qel_piece_settings {

using qel_pieces::BoxedPiece;
using qel_pieces::ElementId;
using qel_pieces::Text;

// A boolean given as a fixed value or a shared closure; a closure read inside an effect subscribes.
class BoolValue {
public:
    using Function = std::shared_ptr<const std::function<bool()>>;
    BoolValue(bool value) : value_(value) {}  // NOLINT(google-explicit-constructor)
    explicit BoolValue(Function function) : value_(std::move(function)) {}
    template <class F>
    requires std::is_invocable_r_v<bool, F&>
    static BoolValue from_fn(F&& function) {
        return BoolValue(std::make_shared<const std::function<bool()>>(std::forward<F>(function)));
    }
    bool get() const;
    bool get_untracked() const;
    bool is_dynamic() const { return std::holds_alternative<Function>(value_); }

private:
    std::variant<bool, Function> value_;
};

// Absent means enabled.
bool enabled_now(const std::optional<BoolValue>& value);

struct ImageSource {
    std::variant<std::monostate, std::shared_ptr<const std::vector<std::uint8_t>>, std::string> value;
    bool present() const { return !std::holds_alternative<std::monostate>(value); }
};

struct GroupIcon {
    std::variant<std::monostate, std::uint8_t, std::string> value;
};
GroupIcon icon_named(std::string_view name);

using PieceBuilder = std::shared_ptr<const std::function<BoxedPiece()>>;
using Action = std::shared_ptr<const std::function<void()>>;
using Predicate = std::shared_ptr<const std::function<bool()>>;
using ValueFormat = std::shared_ptr<const std::function<std::string(double)>>;

namespace kind {
struct Toggle {
    qel_reactive::Signal<bool> value;
};
struct Choice {
    std::vector<Text> labels;
    qel_reactive::Signal<std::uint64_t> selected;
    bool inline_choice = false;
};
struct Slider {
    std::optional<double> step;
    double minimum = 0;
    double maximum = 1;
    qel_reactive::Signal<double> value;
    ValueFormat format;
};
struct Stepper {
    qel_reactive::Signal<double> value;
    double step = 1;
    double minimum = 0;
    double maximum = 0;
};
struct TextField {
    std::optional<Text> placeholder;
    qel_reactive::Signal<std::string> value;
    bool secure = false;
};
struct Action {
    std::optional<BoolValue> busy;
    std::optional<Text> confirmation;
    std::optional<Text> confirmation_detail;
    qel_piece_settings::Action action;
    bool destructive = false;
};
struct Link {
    std::string address;
};
struct Navigation {
    PieceBuilder page;
};
struct Value {
    Text text;
    bool copyable = false;
};
struct CaptionOnly {};
struct Slot {
    PieceBuilder build;
};
}  // namespace kind

enum class RowKind : std::uint8_t {
    Toggle = 0,
    Choice = 1,
    Slider = 2,
    Stepper = 3,
    TextField = 4,
    Action = 5,
    Link = 6,
    Navigation = 7,
    Value = 8,
    CaptionOnly = 9,
    Slot = 10,
};

using RowPayload = std::variant<kind::Toggle, kind::Choice, kind::Slider, kind::Stepper, kind::TextField, kind::Action,
                                kind::Link, kind::Navigation, kind::Value, kind::CaptionOnly, kind::Slot>;

struct SettingsRow {
    std::optional<BoolValue> enabled;
    RowPayload payload;
    Text title;
    std::optional<Text> subtitle;
    std::optional<ElementId> element_id;
    ImageSource image;
    Predicate visible;

    RowKind kind() const;

    // Modifiers: each consumes the row and returns it changed.
    SettingsRow subtitle_text(Text text) &&;
    // Sets the confirmation of an Action row; on any other kind the text is dropped.
    SettingsRow confirm(Text text) &&;
    SettingsRow confirm_detail(Text text) &&;
    // Marks an Action row destructive; does nothing on other kinds.
    SettingsRow destructive() &&;
    SettingsRow with_element_id(ElementId id) &&;
    SettingsRow enabled_when(BoolValue value) &&;
    SettingsRow busy_when(BoolValue value) &&;
    SettingsRow visible_when(Predicate predicate) &&;

    SettingsRow clone() const { return *this; }
};

// Visible when it has no predicate or the predicate answers true (tracked).
bool row_visible(const SettingsRow& row);

// The keyed element id "family:key", the key percent-encoded outside A-Z a-z 0-9 - . _ ~.
std::string keyed_id(std::string_view family, std::string_view key);

// Row makers.
SettingsRow toggle(Text title, const qel_part_preferences::TypedPreference<bool>& preference);
SettingsRow toggle_signal(Text title, qel_reactive::Signal<bool> value);
SettingsRow choice(Text title, std::vector<Text> labels, qel_reactive::Signal<std::uint64_t> selected,
                   bool inline_choice = false);
// Bounds given the wrong way round are put in order, so clamping a value is always well defined.
SettingsRow slider(Text title, double minimum, double maximum, qel_reactive::Signal<double> value,
                   std::optional<double> step = std::nullopt, ValueFormat format = nullptr);
SettingsRow stepper(Text title, qel_reactive::Signal<double> value, double step, double minimum, double maximum);
SettingsRow text_field(Text title, qel_reactive::Signal<std::string> value, std::optional<Text> placeholder = {},
                       bool secure = false);
SettingsRow action(Text title, qel_piece_settings::Action closure);
template <class F>
requires std::is_invocable_v<F&> SettingsRow action(Text title, F&& closure) {
    return action(std::move(title), std::make_shared<const std::function<void()>>(std::forward<F>(closure)));
}
SettingsRow link(Text title, std::string address);
SettingsRow navigation(Text title, PieceBuilder page);
SettingsRow value_row(Text title, Text value, bool copyable = false);
SettingsRow caption(Text title);
SettingsRow slot_row(Text title, PieceBuilder build);

struct SettingsSection {
    std::vector<SettingsRow> rows;
    std::optional<Text> header;
    std::optional<Text> footer;

    SettingsSection row(SettingsRow row) &&;
};

struct SettingsGroup {
    std::vector<SettingsSection> sections;
    Text title;
    std::optional<Text> subtitle;
    GroupIcon icon;
    ImageSource image;
    std::string id;
    std::shared_ptr<const std::function<std::vector<SettingsSection>()>> dynamic_sections;
    PieceBuilder content;
    Predicate visible;
    std::int32_t order = 0;
    bool featured = false;

    SettingsGroup(std::string id, Text title) : title(std::move(title)), id(std::move(id)) {}

    SettingsGroup section(SettingsSection section) &&;
    // Joins the last section when it has neither header nor footer; otherwise starts a new one.
    SettingsGroup row(SettingsRow row) &&;
    SettingsGroup clone() const { return *this; }
};

bool group_visible(const SettingsGroup& group);

// A provider of one group, listed in the PROVIDERS table or added to a `Preferences`.
struct SettingsProvider {
    std::string_view id;
    bool (*enabled)() = nullptr;
    SettingsGroup (*build)() = nullptr;
    void (*init)() = nullptr;
    std::int32_t order = 0;
};

struct Providers {
    using Record = const SettingsProvider*;
};

struct AboutLink {
    Text title;
    std::string address;
};

struct About {
    std::vector<AboutLink> links;
    std::optional<std::string> version;
    std::optional<std::string> build;
    std::optional<std::string> privacy;
    std::optional<Text> name;
    std::optional<Text> tagline;
    std::optional<Text> copyright;
    std::optional<std::string> icon;
    std::optional<Text> acknowledgements;
    std::optional<Text> licences;
    std::shared_ptr<const std::function<std::optional<BoxedPiece>()>> custom;

    // The defaults, with the app's version and build number fixed at build time.
    static About make();
};

// The version and build number `About::make` fills in; the app sets them once at start.
void set_build_identity(std::optional<std::string> version, std::optional<std::string> build);

struct WindowSize {
    double width = 560;
    double height = 640;
};

class SettingsState;

enum class OwnWindow : std::uint8_t { No = 0, Yes = 1, Automatic = 2 };

struct Preferences {
    std::vector<SettingsGroup> groups;
    std::vector<const SettingsProvider*> providers;
    std::vector<std::string_view> excluded_ids;
    std::optional<About> about_content;
    std::optional<Text> title;
    WindowSize window_size;
    bool skip_table = false;
    // Whether the settings open in a window of their own; automatic where the tree offers no
    // windows or no preferences window.
    OwnWindow own_window = OwnWindow::Automatic;

    Preferences group(SettingsGroup group) &&;
    Preferences provider(const SettingsProvider& provider) &&;
    Preferences about(About about) &&;

    // Installs the settings surface of this thread (see install.hpp).
    std::shared_ptr<SettingsState> install() &&;
};

}  // namespace qel_piece_settings

// Adds a provider record to PROVIDERS; the contributing library must be linked whole.
#define QEL_SETTINGS_PROVIDER(package, provider) QEL_LINK_RECORD(::qel_piece_settings::Providers, package, &provider)
