// The settings panel element: its content records, its slots, its events and its followers.

#include "qel_piece_settings/panel.hpp"

#include <algorithm>
#include <charconv>

#include "qel_core/tree/mount.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_pieces/sources.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"

namespace qel_piece_settings {

using qel_core::NodeId;

namespace {

thread_local std::uint64_t t_last_settings_id = 0;

void panel_message(NodeId panel, PanelMessage message) {
    qel_pieces::send_update(panel, qel_core::AnyValue(std::move(message)), true);
}

// Sends every later value of a live text to the panel.
void follow_live_text(NodeId panel, PanelBuildContext::LiveText live) {
    const qel_pieces::TextFunction* function = live.text.function();
    if (function == nullptr) return;
    auto last = std::make_shared<std::string>(qel_pieces::text_get_untracked(live.text));
    qel_reactive::Effect([panel, live, last] {
        std::string now = qel_pieces::text_get(live.text);
        if (now == *last) return;
        *last = now;
        PanelMessage message;
        switch (live.target) {
            case PanelBuildContext::LiveTarget::PageTitle:
                message.kind = PanelMessage::Kind::PageTitle;
                break;
            case PanelBuildContext::LiveTarget::RowTitle:
                message.kind = PanelMessage::Kind::RowTitle;
                break;
            case PanelBuildContext::LiveTarget::RowSubtitle:
                message.kind = PanelMessage::Kind::RowSubtitle;
                break;
            case PanelBuildContext::LiveTarget::CaptionText:
                message.kind = PanelMessage::Kind::CaptionText;
                break;
            case PanelBuildContext::LiveTarget::GroupTitle:
                message.kind = PanelMessage::Kind::GroupTitle;
                break;
            case PanelBuildContext::LiveTarget::GroupDescription:
                message.kind = PanelMessage::Kind::GroupDescription;
                break;
        }
        message.page = live.page;
        message.id = live.id;
        message.text = std::move(now);
        qel_reactive::untrack([&] { panel_message(panel, std::move(message)); });
    });
}

void register_live(PanelBuildContext& context, PanelBuildContext::LiveTarget target, std::uint64_t id,
                   const Text& text) {
    if (text.is_dynamic()) context.live_texts.push_back({target, std::string(), id, text});
}

using HandlerMap = std::shared_ptr<std::map<std::uint64_t, Action>>;
using SectionsBuilder = std::shared_ptr<const std::function<std::vector<SettingsSection>()>>;

// What the page of a group with dynamic sections built last: its owner, slot nodes and row ids.
struct DynamicPage {
    bool shown = false;
    std::optional<qel_reactive::OwnerKey> owner;
    std::vector<NodeId> slots;
    std::vector<std::uint64_t> rows;
};

void collect_row_ids(const std::vector<PanelGroup>& groups, std::vector<std::uint64_t>& ids) {
    for (const PanelGroup& group : groups) {
        for (const PanelRow& row : group.rows) ids.push_back(row.row_id);
    }
}

void start_followers(NodeId panel, PanelBuildContext& context);

// Builds the group's dynamic sections once its page is first shown, and again whenever a signal
// the builder read changes; each build replaces the groups, rows, slots and handlers of the last.
void follow_dynamic_page(const std::shared_ptr<SettingsState>& state, const std::string& group_id,
                         SectionsBuilder builder, NodeId panel, HandlerMap handlers) {
    auto page = std::make_shared<DynamicPage>();
    qel_reactive::OwnerKey parent_owner = qel_reactive::current_owner();
    std::weak_ptr<SettingsState> weak = state;
    qel_reactive::Effect([weak, group_id, builder, panel, handlers, page, parent_owner] {
        std::shared_ptr<SettingsState> shown = weak.lock();
        if (!shown) return;
        if (!page->shown) {
            // Until the page is first shown only the selected group is a source. The run that
            // builds must not subscribe to it, or the next page switch would rebuild once more.
            if (shown->selected_group.get_untracked() != group_id) {
                (void)shown->selected_group.get();
                return;
            }
        }
        page->shown = true;
        std::vector<SettingsSection> sections = (*builder)();
        qel_reactive::untrack([&] {
            if (page->owner) qel_reactive::dispose_owner(*page->owner);
            for (NodeId slot : page->slots) {
                if (qel_core::tree::contains(slot)) qel_core::tree::remove_from_parent(slot);
            }
            for (std::uint64_t row : page->rows) handlers->erase(row);
            page->slots.clear();
            page->rows.clear();
            page->owner = qel_reactive::create_child_owner_of(parent_owner);
            qel_reactive::with_owner(*page->owner, [&] {
                PanelBuildContext context;
                PanelMessage message;
                message.kind = PanelMessage::Kind::ReplaceGroups;
                message.page = group_id;
                message.groups = panel_groups_from_sections(shown, sections, context);
                collect_row_ids(message.groups, page->rows);
                for (const PanelBuildContext::SlotRequest& request : context.slots) {
                    page->slots.push_back(mount_slot_piece(request, panel));
                }
                for (auto& [row, handler] : context.row_handlers) (*handlers)[row] = handler;
                panel_message(panel, std::move(message));
                start_followers(panel, context);
            });
        });
    });
}

void start_followers(NodeId panel, PanelBuildContext& context) {
    for (PanelBuildContext::LiveText& live : context.live_texts) follow_live_text(panel, std::move(live));
    for (auto& [row_id, value] : context.enabled_bindings) {
        auto seen = std::make_shared<bool>(false);
        qel_reactive::Effect([panel, row_id = row_id, value = value, seen] {
            bool now = value.get();
            if (!*seen) {
                *seen = true;
                return;
            }
            PanelMessage message;
            message.kind = PanelMessage::Kind::RowSensitive;
            message.id = row_id;
            message.flag = now;
            qel_reactive::untrack([&] { panel_message(panel, std::move(message)); });
        });
    }
}

}  // namespace

qel_core::NativeEvent make_custom_event(std::string_view name, std::string payload) {
    return qel_core::NativeEvent::text_input(std::move(payload), std::string(name), 0);
}

std::optional<CustomEvent> custom_event_of(const qel_core::NativeEvent& event) {
    if (event.kind != qel_core::EventKind::TextInput) return std::nullopt;
    const auto* input = event.as<qel_core::event::TextInput>();
    if (input == nullptr || !input->origin.starts_with("qel-piece-settings:")) return std::nullopt;
    return CustomEvent{input->origin, input->text};
}

std::optional<std::uint64_t> parse_event_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::uint64_t next_settings_id() { return ++t_last_settings_id; }

std::uint64_t register_slot(PanelBuildContext& context, SlotMode mode, BoxedPiece content, Action handler,
                            std::optional<ElementId> element_id) {
    std::uint64_t id = next_settings_id();
    auto record = std::make_shared<SlotRecord>(SlotRecord{id, std::nullopt, std::nullopt, mode});
    context.slots.push_back({id, mode, std::make_shared<BoxedPiece>(std::move(content)), std::move(handler),
                             std::move(element_id), std::move(record)});
    return id;
}

PanelRow panel_row(const std::shared_ptr<SettingsState>& state, const SettingsRow& row, PanelBuildContext& context) {
    PanelRow out;
    out.row_id = next_settings_id();
    out.sensitive = enabled_now(row.enabled);
    if (row.enabled) context.enabled_bindings.emplace_back(out.row_id, *row.enabled);
    out.title = qel_pieces::text_get_untracked(row.title);
    out.subtitle = row.subtitle ? qel_pieces::text_get_untracked(*row.subtitle) : std::string();
    register_live(context, PanelBuildContext::LiveTarget::RowTitle, out.row_id, row.title);
    if (row.subtitle) register_live(context, PanelBuildContext::LiveTarget::RowSubtitle, out.row_id, *row.subtitle);

    const std::optional<BoolValue>& enabled = row.enabled;
    auto control_slot = [&](BoxedPiece piece) {
        out.kind = PanelRowKind::ActionWithSlot;
        out.slot_id = register_slot(context, SlotMode::Row, std::move(piece), nullptr, std::nullopt);
    };
    // An id-only slot puts the row's element id into the tree; activating it runs the row handler.
    auto handler_row = [&](Action handler) {
        context.row_handlers[out.row_id] = handler;
        out.activatable = true;
        if (row.element_id) {
            out.kind = PanelRowKind::ActionWithSlot;
            out.slot_id = register_slot(context, SlotMode::WithoutContent, nullptr, handler, row.element_id);
        }
    };

    switch (row.kind()) {
        case RowKind::Toggle: {
            const auto& toggle = std::get<kind::Toggle>(row.payload);
            control_slot(keyed_row_wrap(row.element_id, toggle_control(toggle, enabled)));
            context.row_handlers[out.row_id] =
                std::make_shared<const std::function<void()>>([toggle, enabled] { toggle_flip(toggle, enabled); });
            out.activatable = true;
            break;
        }
        case RowKind::Choice:
            control_slot(keyed_row_wrap(row.element_id, choice_control(std::get<kind::Choice>(row.payload), enabled)));
            break;
        case RowKind::Slider:
            control_slot(slider_control(std::get<kind::Slider>(row.payload), enabled, row.element_id, 180));
            break;
        case RowKind::Stepper:
            control_slot(stepper_control(std::get<kind::Stepper>(row.payload), enabled, row.element_id));
            break;
        case RowKind::TextField:
            control_slot(text_field_control(std::get<kind::TextField>(row.payload), enabled, row.element_id, 180));
            break;
        case RowKind::Action: {
            const auto& action = std::get<kind::Action>(row.payload);
            Text title = row.title;
            std::optional<BoolValue> busy = action.busy;
            std::optional<Text> confirmation = action.confirmation;
            std::optional<Text> detail = action.confirmation_detail;
            Action closure = action.action;
            handler_row(
                std::make_shared<const std::function<void()>>([enabled, busy, title, confirmation, detail, closure] {
                    if (!enabled_now(enabled) || (busy && busy->get_untracked())) return;
                    std::optional<std::string> asked;
                    std::optional<std::string> more;
                    if (confirmation) asked = qel_pieces::text_get_untracked(*confirmation);
                    if (detail) more = qel_pieces::text_get_untracked(*detail);
                    confirm_action(qel_pieces::text_get_untracked(title), asked, more, closure);
                }));
            if (busy) {
                std::optional<BoolValue> outer = enabled;
                context.enabled_bindings.emplace_back(
                    out.row_id, BoolValue::from_fn([outer, busy] { return (!outer || outer->get()) && !busy->get(); }));
            }
            out.error = action.destructive;
            break;
        }
        case RowKind::Link: {
            std::string address = std::get<kind::Link>(row.payload).address;
            // Whether the row is enabled is asked at the tap: a disabled row opens nothing.
            handler_row(std::make_shared<const std::function<void()>>([address, enabled] {
                if (enabled_now(enabled)) open_link(address);
            }));
            out.suffix_icon = "adw-external-link-symbolic";
            break;
        }
        case RowKind::Navigation: {
            PieceBuilder page = std::get<kind::Navigation>(row.payload).page;
            Text title = row.title;
            handler_row(std::make_shared<const std::function<void()>>(
                [state, title, page] { open_group_page(state, qel_pieces::text_get_untracked(title), page); }));
            out.suffix_icon = "go-next-symbolic";
            break;
        }
        case RowKind::Value:
            control_slot(keyed_row_wrap(row.element_id, value_control(std::get<kind::Value>(row.payload))));
            break;
        case RowKind::CaptionOnly:
            out.kind = PanelRowKind::Caption;
            // The caption's text follows through the caption target, not the row title.
            if (!context.live_texts.empty() && context.live_texts.back().id == out.row_id) {
                context.live_texts.back().target = PanelBuildContext::LiveTarget::CaptionText;
            }
            break;
        case RowKind::Slot: {
            const PieceBuilder& build = std::get<kind::Slot>(row.payload).build;
            out.kind = PanelRowKind::SlotRow;
            out.slot_id =
                register_slot(context, SlotMode::Page, build ? (*build)() : empty_piece(), nullptr, row.element_id);
            break;
        }
    }
    return out;
}

std::vector<PanelGroup> panel_groups_from_sections(const std::shared_ptr<SettingsState>& state,
                                                   const std::vector<SettingsSection>& sections,
                                                   PanelBuildContext& context) {
    std::vector<PanelGroup> groups;
    for (const SettingsSection& section : sections) {
        std::vector<const SettingsRow*> kept;
        for (const SettingsRow& row : section.rows) {
            if (row_visible(row)) kept.push_back(&row);
        }
        if (kept.empty()) continue;
        PanelGroup group;
        group.group_id = next_settings_id();
        // A localised header or footer follows the locale; a fixed one never changes.
        if (section.header)
            register_live(context, PanelBuildContext::LiveTarget::GroupTitle, group.group_id, *section.header);
        if (section.footer) {
            register_live(context, PanelBuildContext::LiveTarget::GroupDescription, group.group_id, *section.footer);
        }
        group.title = section.header ? qel_pieces::text_get_untracked(*section.header) : std::string();
        group.description = section.footer ? qel_pieces::text_get_untracked(*section.footer) : std::string();
        for (const SettingsRow* row : kept) group.rows.push_back(panel_row(state, *row, context));
        groups.push_back(std::move(group));
    }
    return groups;
}

std::optional<BoxedPiece> panel_piece_for(const std::shared_ptr<SettingsState>& state) {
    const SettingsGroup* first = nullptr;
    for (const SettingsGroup& group : state->groups) {
        if (group_visible(group)) {
            first = &group;
            break;
        }
    }
    if (first == nullptr) return std::nullopt;
    if (state->visible_group(state->selected_group.get_untracked()) == nullptr) state->selected_group.set(first->id);
    return qel_pieces::make_piece([state](const NodeId& parent) { return mount_panel_piece(state, parent); });
}

NodeId mount_panel_piece(const std::shared_ptr<SettingsState>& state, const NodeId& parent) {
    PanelBuildContext context;
    ShellProps props;
    for (const SettingsGroup& group : state->groups) {
        if (!group_visible(group)) continue;
        PanelPage page;
        // Dynamic sections are computed when the page is first shown (below), not here.
        page.groups = panel_groups_from_sections(state, group.sections, context);
        if (group.content)
            page.page_slot = register_slot(context, SlotMode::Page, (*group.content)(), nullptr, std::nullopt);
        if (const auto* name = std::get_if<std::string>(&group.icon.value)) page.icon = *name;
        if (const auto* symbol = std::get_if<std::uint8_t>(&group.icon.value)) page.icon_symbol = *symbol;
        page.name = group.id;
        page.title = qel_pieces::text_get_untracked(group.title);
        if (group.title.is_dynamic()) {
            context.live_texts.push_back({PanelBuildContext::LiveTarget::PageTitle, group.id, 0, group.title});
        }
        props.pages.push_back(std::move(page));
    }
    props.visible_page = state->selected_group.get_untracked();
    props.parent = parent.to_u64();

    NodeId panel = qel_core::tree::mount_element_with_layout(parent, kPanelKind, qel_core::AnyValue(std::move(props)),
                                                             std::make_shared<PanelLayout>(), {}, true);
    for (const PanelBuildContext::SlotRequest& request : context.slots) mount_slot_piece(request, panel);

    HandlerMap handlers = std::make_shared<std::map<std::uint64_t, Action>>(std::move(context.row_handlers));
    std::weak_ptr<SettingsState> weak = state;
    qel_pieces::attach_handler(panel, [handlers, weak](const qel_core::NativeEvent& event) {
        std::optional<CustomEvent> custom = custom_event_of(event);
        if (!custom) return;
        if (custom->name == kRowEvent) {
            std::optional<std::uint64_t> id = parse_event_number(custom->payload);
            if (!id) return;
            auto found = handlers->find(*id);
            if (found == handlers->end() || !found->second) return;
            Action handler = found->second;
            (*handler)();
        } else if (custom->name == kFillEvent) {
            if (std::optional<std::uint64_t> slot = parse_event_number(custom->payload)) apply_slot_fill(*slot);
        } else if (custom->name == kSelectEvent) {
            std::shared_ptr<SettingsState> shown = weak.lock();
            if (shown && shown->selected_group.get_untracked() != custom->payload) {
                shown->selected_group.set(custom->payload);
            }
        }
    });

    // The selected group follows into the panel; the creation run only subscribes.
    auto last = std::make_shared<std::string>(state->selected_group.get_untracked());
    qel_reactive::Effect([panel, weak, last] {
        std::shared_ptr<SettingsState> shown = weak.lock();
        if (!shown) return;
        std::string name = shown->selected_group.get();
        if (name == *last) return;
        *last = name;
        PanelMessage message;
        message.kind = PanelMessage::Kind::SelectPage;
        message.page = std::move(name);
        qel_reactive::untrack([&] { panel_message(panel, std::move(message)); });
    });

    start_followers(panel, context);
    for (const SettingsGroup& group : state->groups) {
        if (group_visible(group) && group.dynamic_sections) {
            follow_dynamic_page(state, group.id, group.dynamic_sections, panel, handlers);
        }
    }
    return panel;
}

std::optional<double> WidthReportGuard::accept(double width) {
    if (settled_) {
        if (width == *last_ || width == *before_last_) return std::nullopt;
        settled_ = false;
    } else if (last_ && width == *last_) {
        return std::nullopt;
    } else if (before_last_ && width == *before_last_) {
        // Back to the width before the last: the two widths chase each other.
        settled_ = true;
        double narrow = std::min(width, *last_);
        if (narrow == *last_) return std::nullopt;
        before_last_ = last_;
        last_ = narrow;
        return narrow;
    }
    before_last_ = last_;
    last_ = width;
    return width;
}

}  // namespace qel_piece_settings
