#include "qel_core/environment/urls.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "qel/borrow_cell.hpp"
#include "qel/log.hpp"
#include "qel_core/diagnostics/logging.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/functions.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_spec/hooks.hpp"
#include "qel_spec/platform.hpp"
#include "url_fallback.hpp"

namespace qel_core::urls {

namespace {

struct UrlQueue {
    std::mutex mutex;
    std::deque<std::string> pending;
};

UrlQueue& queue() {
    static UrlQueue* instance = new UrlQueue();  // posted to from other threads until the very end
    return *instance;
}

using HandlerList = std::vector<std::pair<std::uint64_t, std::shared_ptr<const UrlHandler>>>;

struct UrlsPart {
    qel::BorrowCell<HandlerList> url_handlers{"qel: URL handlers already borrowed"};
    std::uint64_t next_serial = 1;
    // The address each unclaimed URL's route came from, so that a route no stack matches can still
    // reach the platform's opener when that is safe.
    std::map<std::string, std::string> origins;
};

UrlsPart& part() { return tree::TreeState::get().part<UrlsPart>(); }

std::optional<std::string> take_front() {
    UrlQueue& urls = queue();
    std::lock_guard lock(urls.mutex);
    if (urls.pending.empty()) return std::nullopt;
    std::string front = std::move(urls.pending.front());
    urls.pending.pop_front();
    return front;
}

std::string lowercase_scheme(std::string_view address) {
    std::size_t colon = address.find(':');
    if (colon == std::string_view::npos) return {};
    std::string scheme(address.substr(0, colon));
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme;
}

}  // namespace

void post_url(std::string_view address) {
    if (address.empty()) return;
    {
        UrlQueue& urls = queue();
        std::lock_guard lock(urls.mutex);
        urls.pending.emplace_back(address);
    }
    if (qel_reactive::main_poster_installed()) {
        qel_reactive::post_main([] { tree::run_task_contained(drain_urls); });
    }
}

void drain_urls() {
    while (std::optional<std::string> address = take_front()) {
        HandlerList handlers = *part().url_handlers.borrow_mut();
        bool taken =
            std::any_of(handlers.begin(), handlers.end(), [&](const auto& entry) { return (*entry.second)(*address); });
        if (taken) continue;
        std::string route = qel_spec::split_url_scheme(*address);
        // qel_spec keeps one pending URL, replacing one not yet taken: so does this map.
        part().origins.clear();
        part().origins[route] = *address;
        nav::install_open_url_hook();
        qel_spec::deliver_open_url(route);
    }
}

std::uint64_t add_url_handler(UrlHandler handler) {
    UrlsPart& urls = part();
    std::uint64_t serial = urls.next_serial++;
    urls.url_handlers.borrow_mut()->emplace_back(serial, std::make_shared<const UrlHandler>(std::move(handler)));
    return serial;
}

void remove_url_handler(std::uint64_t serial) {
    std::erase_if(*part().url_handlers.borrow_mut(), [&](const auto& entry) { return entry.first == serial; });
}

bool opener_allowed(std::string_view address) {
    std::string scheme = lowercase_scheme(address);
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

void route_unmatched(const std::string& route) {
    UrlsPart& urls = part();
    auto found = urls.origins.find(route);
    if (found == urls.origins.end()) return;
    std::string address = std::move(found->second);
    urls.origins.erase(found);
    if (!opener_allowed(address)) {
        QEL_LOG_WARN("qel_core::urls", "qel: URL {} matched no route and is not a web or mail address; dropped",
                     address);
        return;
    }
    if (tree::has_tree()) qel_core::open_uri(address);
}

void route_matched(const std::string& route) { part().origins.erase(route); }

}  // namespace qel_core::urls
