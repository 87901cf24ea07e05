#pragma once
// URLs that reach the app from outside the element tree, often from other threads: a process-wide
// queue drained on the UI thread, where each URL is offered to the thread's URL handlers. A URL no
// handler takes becomes a route; an http, https or mailto URL that no route matches is handed to
// the platform's opener.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qel_core::urls {

using UrlHandler = std::function<bool(const std::string& address)>;

// Any thread. The empty text is ignored.
void post_url(std::string_view address);
// UI thread: offers every queued URL to the handlers, in posting order.
void drain_urls();
// Appends a handler (registration order is the offer order) and answers its serial.
std::uint64_t add_url_handler(UrlHandler handler);
void remove_url_handler(std::uint64_t serial);

// Whether the platform's opener may be handed this address: only http, https and mailto.
bool opener_allowed(std::string_view address);

}  // namespace qel_core::urls
