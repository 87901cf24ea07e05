#pragma once
// Request preparation: before every attempt a request becomes the self-contained wire request a
// transport works from: a validated URL and scheme, the network-path permissions enforced, the
// client's default headers merged with the request's, cookies added, and the body encoded
// (multipart form bodies included).

#include "qel_part_http/client.hpp"
#include "qel_part_http/types.hpp"

#include <expected>

namespace qel_part_http {

std::expected<WireRequest, Error> prepare_request(const ClientSnapshot& client, const Request& request,
                                                  bool allow_websocket);

// Whether `url`'s host is a loopback host (localhost, 127.x.y.z, ::1).
bool is_loopback_host(const Url& url);

}  // namespace qel_part_http
