#include "qel_core/nav/nav.hpp"

#include <algorithm>
#include <cstdlib>

#include "nav_state.hpp"
#include "qel/log.hpp"
#include "qel_core/diagnostics/logging.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_spec/hooks.hpp"
#include "url_fallback.hpp"

namespace qel_core::nav {

namespace detail {

NavState& state() { return tree::TreeState::get().part<NavState>(); }

std::vector<StackHandle> by_recent_activity(const StackList& stacks) {
    struct Ranked {
        std::uint64_t rank;
        StackHandle stack;
    };
    std::vector<Ranked> ranked;
    for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) ranked.push_back({call_rank(*it->second), it->second});
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank) return a.rank > b.rank;
        return a.stack->order > b.stack->order;
    });
    std::vector<StackHandle> out;
    for (Ranked& entry : ranked) out.push_back(std::move(entry.stack));
    return out;
}

}  // namespace detail

using namespace detail;

namespace {

std::uint64_t take_serial() { return state().next_serial++; }

std::vector<StackHandle> in_order(const StackList& stacks) {
    std::vector<StackHandle> sorted;
    for (const auto& [serial, stack] : stacks) sorted.push_back(stack);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StackHandle& a, const StackHandle& b) { return a->order < b->order; });
    return sorted;
}

// The stacks nested inside `stack`: those after it in ascending order.
std::vector<StackHandle> following(const StackHandle& stack) {
    std::vector<StackHandle> sorted = in_order(copy_list(state().stacks));
    auto at = std::find(sorted.begin(), sorted.end(), stack);
    if (at == sorted.end()) return {};
    return {std::next(at), sorted.end()};
}

std::optional<std::string> first_pending() {
    auto pending = state().pending_segments.borrow_mut();
    if (pending->empty()) return std::nullopt;
    return pending->front();
}

bool pending_empty() { return state().pending_segments.borrow_mut()->empty(); }

void set_pending(std::vector<std::string> segments) { *state().pending_segments.borrow_mut() = std::move(segments); }

// Offers the pending segments to one stack until it refuses one or none is left.
void offer_pending(const StackSpec& stack) {
    while (std::optional<std::string> segment = first_pending()) {
        if (!stack.push || !stack.push(*segment)) return;
        auto pending = state().pending_segments.borrow_mut();
        if (!pending->empty() && pending->front() == *segment) pending->erase(pending->begin());
    }
}

void offer_pending(const std::vector<StackHandle>& stacks) {
    for (const StackHandle& stack : stacks) {
        if (pending_empty()) return;
        offer_pending(*stack);
    }
}

void reset_to_roots(const std::vector<StackHandle>& stacks) {
    for (auto it = stacks.rbegin(); it != stacks.rend(); ++it) call_select(**it, std::string());
}

StackHandle stack_named(const std::string& name) {
    for (const auto& [serial, stack] : copy_list(state().stacks)) {
        if (stack->name && stack->name() == name) return stack;
    }
    return nullptr;
}

bool select_shallow(const std::string& segment) {
    for (const StackHandle& stack : by_recent_activity(copy_list(state().stacks))) {
        if (call_active(*stack) && call_select(*stack, segment)) return true;
    }
    for (const auto& [serial, fallback] : copy_list(state().fallbacks)) {
        if (call_active(*fallback) && call_select(*fallback, segment)) return true;
    }
    return false;
}

bool select_deep(const std::vector<std::string>& segments) {
    const std::string& first = segments.front();
    std::vector<std::string> rest(segments.begin() + 1, segments.end());
    set_pending(rest);
    if (StackHandle shown = stack_named(first)) {
        reset_to_roots(following(shown));
        StackHandle again = stack_named(first);
        if (again) offer_pending(following(again));
        return true;
    }
    set_pending(rest);
    for (const auto& [serial, stack] : copy_list(state().stacks)) {
        if (!call_select(*stack, first)) continue;
        std::vector<StackHandle> nested = following(stack);
        if (!pending_empty()) reset_to_roots(nested);
        offer_pending(nested);
        return true;
    }
    for (const auto& [serial, fallback] : copy_list(state().fallbacks)) {
        if (call_active(*fallback) && call_select(*fallback, first)) {
            offer_pending(*fallback);
            return true;
        }
    }
    set_pending({});
    return false;
}

std::shared_ptr<const RouteObserver> observer() { return *state().route_observer.borrow_mut(); }

}  // namespace

std::uint64_t register_stack(StackSpec spec) {
    std::uint64_t serial = take_serial();
    auto handle = std::make_shared<const StackSpec>(std::move(spec));
    state().stacks.borrow_mut()->emplace_back(serial, handle);
    if (!pending_empty()) {
        call_select(*handle, std::string());
        offer_pending(*handle);
    }
    return serial;
}

std::uint64_t register_fallback(StackSpec spec) {
    std::uint64_t serial = take_serial();
    state().fallbacks.borrow_mut()->emplace_back(serial, std::make_shared<const StackSpec>(std::move(spec)));
    return serial;
}

std::uint64_t register_back_handler(BackHandler handler) {
    std::uint64_t serial = take_serial();
    state().back_handlers.borrow_mut()->emplace_back(serial, std::make_shared<const BackHandler>(std::move(handler)));
    return serial;
}

void unregister_stack(std::uint64_t serial) {
    NavState& nav = state();
    auto same = [serial](const auto& entry) { return entry.first == serial; };
    std::erase_if(*nav.stacks.borrow_mut(), same);
    std::erase_if(*nav.fallbacks.borrow_mut(), same);
    bool shrank = std::erase_if(*nav.back_handlers.borrow_mut(), same) > 0;
    if (shrank) refresh_back_capture();
}

bool navigate(std::string_view text) {
    Route route = parse_route(text);
    set_pending({});
    *state().route_query.borrow_mut() = std::make_shared<const QueryPairs>(std::move(route.query));
    bool matched = false;
    if (route.segments.empty()) {
        matched = select_shallow(std::string());
    } else if (route.segments.size() == 1) {
        matched = select_shallow(route.segments.front());
    } else {
        matched = select_deep(route.segments);
    }
    publish_route();
    return matched;
}

namespace {

// False only when the route was tried and matched nothing.
bool open_route_reporting(std::string_view route) {
    if (current_route() == std::optional<std::string>(std::string(route))) return true;
    if (navigate(route)) return true;
    QEL_LOG_WARN("qel_core::nav", "requested route {} did not match", qel::quoted(route));
    return false;
}

void open_url_route(const std::string& route) {
    if (open_route_reporting(route)) {
        urls::route_matched(route);
    } else {
        urls::route_unmatched(route);
    }
}

}  // namespace

void open_route(std::string_view route) { (void)open_route_reporting(route); }

void open_route_forward(std::string_view route) { open_route(route); }

std::optional<std::string> current_route() {
    StackList stacks = copy_list(state().stacks);
    if (stacks.empty()) return std::nullopt;
    std::vector<std::string> segments;
    for (const StackHandle& stack : in_order(stacks)) {
        if (!call_active(*stack) || !stack->segments) continue;
        std::vector<std::string> part = stack->segments();
        segments.insert(segments.end(), part.begin(), part.end());
    }
    return format_route(segments, {});
}

void publish_route() {
    std::string route = current_route().value_or(std::string());
    {
        auto last = state().last_route.borrow_mut();
        if (*last == route) return;
        *last = route;
    }
    if (auto told = observer()) (*told)(route, std::nullopt);
}

void route_changed(const std::string& route, std::optional<std::string> detail) {
    {
        auto last = state().last_route.borrow_mut();
        if (*last == route) return;
        *last = route;
    }
    if (auto told = observer()) (*told)(route, detail);
}

void set_route_observer(std::optional<RouteObserver> replacement) {
    *state().route_observer.borrow_mut() =
        replacement && *replacement ? std::make_shared<const RouteObserver>(std::move(*replacement)) : nullptr;
    std::string route = current_route().value_or(std::string());
    *state().last_route.borrow_mut() = std::move(route);
}

QueryPairs route_query() { return **state().route_query.borrow_mut(); }

std::optional<std::string> initial_deep_link() {
    if (const char* variable = std::getenv("QEL_DEEPLINK"); variable != nullptr && *variable != '\0') {
        return std::string(variable);
    }
    if (std::optional<std::string> url = qel_spec::pending_open_url()) {
        if (url->empty()) return std::nullopt;
        return url;
    }
    std::optional<std::string> pending = *state().pending_deep_link.borrow_mut();
    if (pending && !pending->empty()) return pending;
    return std::nullopt;
}

bool has_initial_deep_link() { return initial_deep_link().has_value(); }

void set_pending_deep_link(std::optional<std::string> route) {
    *state().pending_deep_link.borrow_mut() = std::move(route);
}

std::optional<std::string> take_pending_url() { return qel_spec::take_open_url(); }

void apply_launch_deep_link() {
    if (std::optional<std::string> route = initial_deep_link()) {
        if (navigate(*route)) {
            urls::route_matched(*route);
        } else {
            QEL_LOG_WARN("qel_core", "launch deep link {} did not match a route", qel::quoted(*route));
            urls::route_unmatched(*route);
        }
    }
    (void)take_pending_url();
}

void set_nav_store(std::shared_ptr<NavStore> store) { *state().nav_store.borrow_mut() = std::move(store); }

bool nav_store_installed() { return *state().nav_store.borrow_mut() != nullptr; }

std::optional<std::string> load_nav_state(const std::string& key) {
    std::shared_ptr<NavStore> store = *state().nav_store.borrow_mut();
    if (!store) return std::nullopt;
    return store->load(key);
}

void save_nav_state(const std::string& key, const std::string& value) {
    std::shared_ptr<NavStore> store = *state().nav_store.borrow_mut();
    if (store) store->save(key, value);
}

void reset() {
    NavState& nav = state();
    nav.stacks.borrow_mut()->clear();
    nav.fallbacks.borrow_mut()->clear();
    nav.next_serial = 1;
    nav.back_handlers.borrow_mut()->clear();
    nav.back_capture = 0;
    nav.pending_segments.borrow_mut()->clear();
    *nav.route_query.borrow_mut() = std::make_shared<const QueryPairs>();
}

void install_open_url_hook() { (void)qel_spec::set_open_url_hook(on_open_url); }

void on_open_url() {
    if (!qel_reactive::main_poster_installed()) return;
    qel_reactive::post_main([] {
        tree::run_task_contained([] {
            if (std::optional<std::string> url = take_pending_url()) open_url_route(*url);
        });
    });
}

void connect() {
    tree::SettleHooks& settle = tree::settle_hooks();
    settle.publish_route = publish_route;
    settle.back_state_step = refresh_back_capture;
    tree::install_hooks().clear_navigation = reset;
    tree::set_app_event_route(EventKind::BackRequested, [](std::uint64_t, NativeEvent) { system_back(); });
}

}  // namespace qel_core::nav
