#pragma once
// Navigation: route texts (segments and a query), the stacks that pieces register so that a route
// can be mapped onto the pages they show, the deep link used at launch, the route published to one
// observer after every settle cycle, a small store for navigation state, and back navigation (the
// app's own back, the platform's back request and the back capture).

#include "qel_core/tree/any_value.hpp"
#include "qel_core/tree/node_id.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel_core::nav {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

struct Route {
    std::vector<std::string> segments;
    QueryPairs query;
    friend bool operator==(const Route&, const Route&) = default;
};

// What a piece that shows pages registers. A missing operation answers false, the empty text, no
// segments or rank 0.
struct StackSpec {
    std::function<bool(const std::string& segment)> select;
    std::function<bool(bool flag)> back;
    std::function<std::string()> name;
    std::function<bool(const std::string& segment)> push;
    std::function<std::vector<std::string>()> segments;
    std::function<std::uint64_t()> rank;
    std::function<bool()> is_active;
    std::uint64_t order = 0;
};

struct BackHandler {
    NodeId node;
    std::function<std::uint64_t()> priority;
    std::function<std::optional<AnyValue>()> enabled_value;
    std::function<bool(const AnyValue&)> enabled_test;
    std::function<void()> action;
};

class NavStore {
public:
    virtual ~NavStore() = default;
    virtual std::optional<std::string> load(const std::string& key) = 0;
    virtual void save(const std::string& key, const std::string& value) = 0;
};

using RouteObserver = std::function<void(const std::string& route, const std::optional<std::string>& detail)>;

Route parse_route(std::string_view text);
std::string format_route(const std::vector<std::string>& segments, const QueryPairs& query);

std::uint64_t register_stack(StackSpec spec);
std::uint64_t register_fallback(StackSpec spec);
std::uint64_t register_back_handler(BackHandler handler);
// Removes the registration from the stacks, the fallbacks and the back handlers.
void unregister_stack(std::uint64_t serial);

bool navigate(std::string_view route);
void open_route(std::string_view route);
void open_route_forward(std::string_view route);
std::optional<std::string> current_route();
void publish_route();
void route_changed(const std::string& route, std::optional<std::string> detail);
void set_route_observer(std::optional<RouteObserver> observer);
// The query of the last `navigate`.
QueryPairs route_query();

std::optional<std::string> initial_deep_link();
bool has_initial_deep_link();
void set_pending_deep_link(std::optional<std::string> route);
std::optional<std::string> take_pending_url();
// The launch step: navigates to the launch deep link, then drops the pending open URL so that the
// open-URL hook does not open it a second time.
void apply_launch_deep_link();

void set_nav_store(std::shared_ptr<NavStore> store);
bool nav_store_installed();
std::optional<std::string> load_nav_state(const std::string& key);
void save_nav_state(const std::string& key, const std::string& value);

// Clears the stacks, fallbacks, back handlers, back capture, pending segments and query; the
// tree installation runs it.
void reset();

// Back navigation.
bool go_back();
bool dispatch_back_handlers();
void refresh_back_capture();
void system_back();
// Moves a row of a tree piece when the tree's model allows it; the error texts are fixed.
std::optional<std::string> move_node(NodeId tree_element, std::uint64_t row, std::optional<std::uint64_t> parent,
                                     std::optional<std::uint64_t> index);

// The open-URL hook: the URL queue hands unclaimed URLs to navigation through it.
void install_open_url_hook();
void on_open_url();

// Plugs navigation into this thread's tree state: route publication and the back-state step of the
// settle pass, the clearing at tree installation and the system back request.
void connect();

}  // namespace qel_core::nav
