#include "qel_piece_tollivar/group.hpp"

#include <utility>

#include "qel/log.hpp"
#include "qel_core/environment/lifecycle.hpp"
#include "qel_core/tree/element_id.hpp"
#include "qel_piece_tollivar/pages.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_reactive/signal.hpp"
#include "qel_spec/symbols.hpp"

QEL_DECLARE_ELEMENT_ID("qel-piece-tollivar", "0.1.0", "tollivar_news", true);
QEL_DECLARE_ELEMENT_ID("qel-piece-tollivar", "0.1.0", "tollivar_all_apps", false);
QEL_DECLARE_ELEMENT_ID("qel-piece-tollivar", "0.1.0", "tollivar_mission", false);
QEL_DECLARE_ELEMENT_ID("qel-piece-tollivar", "0.1.0", "tollivar_website", false);
QEL_DECLARE_ELEMENT_ID("qel-piece-tollivar", "0.1.0", "tollivar_donate", false);
QEL_DECLARE_ELEMENT_ID("qel-piece-tollivar", "0.1.0", "tollivar_promise", false);
QEL_DECLARE_ELEMENT_ID("qel-piece-tollivar", "0.1.0", "tollivar_app", true);

namespace qel_piece_tollivar {

namespace {

namespace settings = qel_piece_settings;
using qel_core::lifecycle::Phase;

constexpr std::string_view kGroupLogTarget = "qel_piece_tollivar";

struct HookThreadState {
    std::uint64_t generation = 0;
    std::optional<qel_reactive::Signal<LifecycleCounts>> counts;
};

HookThreadState& hook_thread_state() {
    thread_local HookThreadState state;
    return state;
}

settings::Text group_text(std::string_view key) { return qel_localization_ui::text_from_localized(text(key)); }

std::string_view event_name(LifecycleEvent event) {
    switch (event) {
        case LifecycleEvent::Launch:
            return "Launch";
        case LifecycleEvent::Foreground:
            return "Foreground";
        case LifecycleEvent::Background:
            return "Background";
    }
    return "Launch";
}

}  // namespace

bool provider_enabled() { return true; }

void provider_init() {
    const std::uint64_t generation = ++hook_thread_state().generation;
    constexpr std::pair<Phase, LifecycleEvent> kHooked[] = {{Phase::DidLaunch, LifecycleEvent::Launch},
                                                            {Phase::WillEnterForeground, LifecycleEvent::Foreground},
                                                            {Phase::DidEnterBackground, LifecycleEvent::Background}};
    for (auto [phase, event] : kHooked) {
        if (!qel_core::lifecycle::lifecycle_supported(phase)) continue;
        qel_core::lifecycle::on_lifecycle(phase, [generation, event] { lifecycle_hook(generation, event); });
    }
}

void lifecycle_hook(std::uint64_t generation, LifecycleEvent event) {
    HookThreadState& state = hook_thread_state();
    if (generation != state.generation) return;
    if (!state.counts) {
        state.counts = qel_reactive::with_owner(
            qel_reactive::root_owner(), [] { return qel_reactive::Signal<LifecycleCounts>(LifecycleCounts{}); });
    }
    LifecycleCounts counts = state.counts->get_untracked();
    switch (event) {
        case LifecycleEvent::Launch:
            if (counts.launched) return;
            counts.launched = true;
            break;
        case LifecycleEvent::Foreground:
            ++counts.foreground;
            break;
        case LifecycleEvent::Background:
            ++counts.background;
            break;
    }
    state.counts->set(counts);
    QEL_LOG_DEBUG(kGroupLogTarget, "Tollivar module heard {} ({})", event_name(event), "qel-piece-tollivar/0.1.0");
}

std::optional<LifecycleCounts> lifecycle_counts() {
    HookThreadState& state = hook_thread_state();
    if (!state.counts) return std::nullopt;
    return state.counts->get_untracked();
}

settings::SettingsGroup provider_build_group() {
    settings::SettingsGroup group(std::string(kProviderId), group_text("title"));
    group.subtitle = group_text("subtitle");
    group.icon = settings::GroupIcon{static_cast<std::uint8_t>(qel_spec::Symbol::Star)};
    group.featured = true;
    if (std::shared_ptr<const std::vector<std::uint8_t>> mark = mark_image()) group.image.value = std::move(mark);

    settings::SettingsSection about;
    about.header = group_text("about_header");
    about = std::move(about)
                .row(settings::caption(group_text("about_mission"))
                         .with_element_id(qel_pieces::ElementId::from_static("tollivar_mission")))
                .row(settings::caption(group_text("about_promise"))
                         .with_element_id(qel_pieces::ElementId::from_static("tollivar_promise")))
                .row(settings::link(group_text("website"), std::string(kWebsite))
                         .with_element_id(qel_pieces::ElementId::from_static("tollivar_website")));
    group = std::move(group).section(std::move(about));

    settings::SettingsSection support;
    support.header = group_text("support_header");
    support.footer = group_text("support_footer");
    support = std::move(support).row(settings::link(group_text("donate"), std::string(kDonatePage))
                                         .subtitle_text(group_text("donate_caption"))
                                         .with_element_id(qel_pieces::ElementId::from_static("tollivar_donate")));
    group = std::move(group).section(std::move(support));

    group.dynamic_sections =
        std::make_shared<const std::function<std::vector<settings::SettingsSection>()>>([] { return pages(); });
    return group;
}

const qel_piece_settings::SettingsProvider kProvider{kProviderId, &provider_enabled, &provider_build_group,
                                                     &provider_init, kProviderOrder};

}  // namespace qel_piece_tollivar

QEL_SETTINGS_PROVIDER("qel-piece-tollivar", qel_piece_tollivar::kProvider);
