#pragma once
// The libcurl transport. libcurl is opened at run time ("libcurl.so.4" and its usual other
// names) the first time anything asks; one worker thread, "qel-http-curl", and one multi handle
// serve every transfer of the process. Without a usable library the transport still exists,
// reports no capabilities and fails every transfer at once with `Unsupported`.

#include "qel_part_http/transport.hpp"

#include <cstdint>
#include <memory>

namespace qel_part_http::linux {

// Whether a usable libcurl was found (loads it on the first call).
bool libcurl_loaded();
// The packed version number of the loaded library (0x070B58 for 7.88.0); 0 when none loaded.
std::uint32_t libcurl_version();
// The capability record of the loaded library; all clear when none loaded.
TransportCapabilities libcurl_capabilities();

// `CurlTransport::new`: a transport over the process's libcurl worker with the client's
// identity and total time limit.
std::shared_ptr<Transport> make_curl_transport(const TransportSettings& settings);

// The error for a libcurl result code.
Error error_from_curl(int code);

}  // namespace qel_part_http::linux
