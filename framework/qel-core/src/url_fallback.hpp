#pragma once
// Between the URL queue and navigation: what happens to an unclaimed URL once its route was tried.

#include <string>

namespace qel_core::urls {

// The route matched no stack: the URL it came from goes to the platform's opener when its scheme is
// http, https or mailto, and is logged and dropped otherwise.
void route_unmatched(const std::string& route);
// The route was opened: the URL it came from is done.
void route_matched(const std::string& route);

}  // namespace qel_core::urls
