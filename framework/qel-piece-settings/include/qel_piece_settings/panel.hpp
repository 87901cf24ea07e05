#pragma once
// The settings panel: one element of kind "qel-piece-settings.panel" that shows every visible group
// as a page. Its props describe pages, groups and rows as plain records; each row's control is
// mounted separately as a slot element ("qel-piece-settings.slot") that the native side moves into
// its row. Activating a row comes back as a custom event carrying the row id, and the panel's
// handler runs the row's handler. Live texts and enabled values follow through `PanelMessage`s.

#include "qel_piece_settings/slots.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_piece_settings/model.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_piece_settings {

class SettingsState;

inline constexpr const char* kPanelKind = "qel-piece-settings.panel";
inline constexpr const char* kSlotKind = "qel-piece-settings.slot";
inline constexpr const char* kRowKind = "qel-piece-settings.row";

// Custom events of the settings widgets: a name and a text payload. They travel as text-input
// events whose origin is the event name.
inline constexpr std::string_view kSelectEvent = "qel-piece-settings:select";
inline constexpr std::string_view kRowEvent = "qel-piece-settings:row";
inline constexpr std::string_view kFillEvent = "qel-piece-settings:fill";
inline constexpr std::string_view kActivateEvent = "qel-piece-settings:activate";

struct CustomEvent {
    std::string name;
    std::string payload;
};
qel_core::NativeEvent make_custom_event(std::string_view name, std::string payload);
std::optional<CustomEvent> custom_event_of(const qel_core::NativeEvent& event);
// Unsigned decimal with an optional leading "+"; none for anything else or a value past 64 bits.
std::optional<std::uint64_t> parse_event_number(std::string_view text);

// The next id of the thread's one counter for rows, groups and slots (the first is 1).
std::uint64_t next_settings_id();

enum class PanelRowKind : std::uint64_t { Action = 0, ActionWithSlot = 1, SlotRow = 2, Caption = 3 };

struct PanelRow {
    PanelRowKind kind = PanelRowKind::Action;
    std::uint64_t slot_id = 0;
    std::string title;
    std::string subtitle;
    std::uint64_t row_id = 0;
    std::optional<std::string_view> suffix_icon;
    bool activatable = false;
    bool error = false;
    bool sensitive = true;
};

struct PanelGroup {
    std::string title;
    std::string description;
    std::vector<PanelRow> rows;
    std::uint64_t group_id = 0;
};

struct PanelPage {
    std::optional<std::uint64_t> page_slot;
    std::string name;
    std::string title;
    std::vector<PanelGroup> groups;
    std::optional<std::string> icon;
    // A built-in symbol's index, for a group whose icon is a symbol; the backend turns it into an
    // icon name.
    std::optional<std::uint8_t> icon_symbol;
};

struct ShellProps {
    std::vector<PanelPage> pages;
    std::string visible_page;
    std::uint64_t parent = 0;
};

struct PanelMessage {
    enum class Kind : std::uint8_t {
        SelectPage = 0,
        PageTitle = 1,
        GroupTitle = 2,
        GroupDescription = 3,
        RowTitle = 4,
        RowSubtitle = 5,
        RowSensitive = 6,
        CaptionText = 7,
        ReplaceGroups = 8,
    };
    Kind kind = Kind::SelectPage;
    std::string page;
    std::uint64_t id = 0;
    std::string text;
    bool flag = false;
    std::vector<PanelGroup> groups;
};

struct SlotProps {
    std::uint64_t slot_id = 0;
    SlotMode mode = SlotMode::Row;
};

// What building the panel content collects.
struct PanelBuildContext {
    struct SlotRequest {
        std::uint64_t slot_id = 0;
        SlotMode mode = SlotMode::Row;
        std::shared_ptr<BoxedPiece> content;
        Action handler;
        std::optional<ElementId> element_id;
        std::shared_ptr<SlotRecord> record;
    };
    enum class LiveTarget : std::uint8_t {
        PageTitle,
        RowTitle,
        RowSubtitle,
        CaptionText,
        GroupTitle,
        GroupDescription
    };
    struct LiveText {
        LiveTarget target = LiveTarget::RowTitle;
        std::string page;
        std::uint64_t id = 0;
        Text text;
    };
    std::vector<SlotRequest> slots;
    std::vector<LiveText> live_texts;
    std::vector<std::pair<std::uint64_t, BoolValue>> enabled_bindings;
    std::map<std::uint64_t, Action> row_handlers;
};

std::uint64_t register_slot(PanelBuildContext& context, SlotMode mode, BoxedPiece content, Action handler,
                            std::optional<ElementId> element_id);
// Mounts the slot element of a request under the panel, with its content, id and handler.
qel_core::NodeId mount_slot_piece(const PanelBuildContext::SlotRequest& request, const qel_core::NodeId& panel);

PanelRow panel_row(const std::shared_ptr<SettingsState>& state, const SettingsRow& row, PanelBuildContext& context);
// One group per section with a visible row, in order.
std::vector<PanelGroup> panel_groups_from_sections(const std::shared_ptr<SettingsState>& state,
                                                   const std::vector<SettingsSection>& sections,
                                                   PanelBuildContext& context);

// The panel piece, when at least one group is visible; makes the selected group a visible one.
std::optional<BoxedPiece> panel_piece_for(const std::shared_ptr<SettingsState>& state);
qel_core::NodeId mount_panel_piece(const std::shared_ptr<SettingsState>& state, const qel_core::NodeId& parent);

// The width a slot host reports to the panel. A scrollbar that appears when the content gets
// narrower and taller, and goes again when it gets wider, would flip the width back and forth for
// ever; once a width comes back to the one reported before the last, the guard settles on the
// narrower of the two and reports nothing more until a third width arrives.
class WidthReportGuard {
public:
    std::optional<double> accept(double width);

private:
    std::optional<double> last_;
    std::optional<double> before_last_;
    bool settled_ = false;
};

}  // namespace qel_piece_settings
