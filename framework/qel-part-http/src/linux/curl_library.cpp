#include <dlfcn.h>

#include <cstring>
#include <string_view>

#include "curl_api.hpp"
#include "qel/utf8.hpp"
#include "qel_part_http/linux.hpp"

namespace qel_part_http::linux {

namespace {

template <class Function>
bool resolve_curl_symbol(void* handle, const char* name, Function& out) {
    void* address = dlsym(handle, name);
    if (address == nullptr) return false;
    out = reinterpret_cast<Function>(address);
    return true;
}

std::optional<LibCurl> load_libcurl() {
    void* handle = nullptr;
    for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so", "libcurl.4.dylib"}) {
        handle = dlopen(name, RTLD_NOW);
        if (handle != nullptr) break;
    }
    if (handle == nullptr) return std::nullopt;

    int (*global_init)(long) = nullptr;
    if (!resolve_curl_symbol(handle, "curl_global_init", global_init) || global_init(3) != 0) return std::nullopt;
    CurlVersionInfo* (*version_info)(int) = nullptr;
    if (!resolve_curl_symbol(handle, "curl_version_info", version_info)) return std::nullopt;
    const CurlVersionInfo* info = version_info(3);
    if (info == nullptr) return std::nullopt;

    LibCurl curl;
    curl.version = info->version_num;
    bool has_ws_protocol = false;
    for (const char* const* protocol = info->protocols; protocol != nullptr && *protocol != nullptr; ++protocol) {
        if (qel::utf8_lossy(*protocol) == "ws") has_ws_protocol = true;
    }
    resolve_curl_symbol(handle, "curl_ws_recv", curl.ws_recv);
    resolve_curl_symbol(handle, "curl_ws_send", curl.ws_send);
    curl.websocket = curl.version >= 0x080B00 && has_ws_protocol && curl.ws_recv && curl.ws_send;

    bool complete = resolve_curl_symbol(handle, "curl_easy_init", curl.easy_init) &&
                    resolve_curl_symbol(handle, "curl_easy_cleanup", curl.easy_cleanup) &&
                    resolve_curl_symbol(handle, "curl_easy_setopt", curl.easy_setopt) &&
                    resolve_curl_symbol(handle, "curl_easy_getinfo", curl.easy_getinfo) &&
                    resolve_curl_symbol(handle, "curl_easy_pause", curl.easy_pause) &&
                    resolve_curl_symbol(handle, "curl_easy_strerror", curl.easy_strerror) &&
                    resolve_curl_symbol(handle, "curl_multi_init", curl.multi_init) &&
                    resolve_curl_symbol(handle, "curl_multi_add_handle", curl.multi_add_handle) &&
                    resolve_curl_symbol(handle, "curl_multi_remove_handle", curl.multi_remove_handle) &&
                    resolve_curl_symbol(handle, "curl_multi_perform", curl.multi_perform) &&
                    resolve_curl_symbol(handle, "curl_multi_poll", curl.multi_poll) &&
                    resolve_curl_symbol(handle, "curl_multi_wakeup", curl.multi_wakeup) &&
                    resolve_curl_symbol(handle, "curl_multi_info_read", curl.multi_info_read) &&
                    resolve_curl_symbol(handle, "curl_slist_append", curl.slist_append) &&
                    resolve_curl_symbol(handle, "curl_slist_free_all", curl.slist_free_all);
    if (!complete) return std::nullopt;

    std::initializer_list<std::size_t> always = {0, 1, TransportCapabilities::kReportsUploadProgress,
                                                 TransportCapabilities::kSurfacesRedirects, 10};
    curl.capabilities = TransportCapabilities::with(always);
    if (curl.version >= 0x074700) curl.capabilities.flags[TransportCapabilities::kClientIdentity] = true;
    if (curl.websocket) {
        curl.capabilities.flags[11] = true;
        curl.capabilities.flags[13] = true;
    }
    // The library stays open for the rest of the process.
    return curl;
}

}  // namespace

const LibCurl* library() {
    static const std::optional<LibCurl> loaded = load_libcurl();
    return loaded ? &*loaded : nullptr;
}

bool libcurl_loaded() { return library() != nullptr; }

std::uint32_t libcurl_version() { return library() ? library()->version : 0; }

TransportCapabilities libcurl_capabilities() { return library() ? library()->capabilities : TransportCapabilities{}; }

Error error_from_curl(int code) {
    const LibCurl* curl = library();
    const char* text = curl ? curl->easy_strerror(code) : nullptr;
    std::string message = text ? qel::utf8_lossy(text) : std::string("libcurl error");
    switch (code) {
        case 3:
            return Error::bad_url(message);
        case 5:
        case 6:
            return Error::dns();
        case 7:
            return Error::connect();
        case 28:
            return Error::timeout();
        case 35:
        case 58:
        case 59:
        case 60:
        case 77:
        case 83:
        case 90:
        case 91:
            return Error::tls(message);
        default:
            return Error::io(message);
    }
}

}  // namespace qel_part_http::linux
