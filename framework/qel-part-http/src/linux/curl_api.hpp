#pragma once
// The part of libcurl's binary interface the transport uses, declared here because the library
// is opened at run time: function types, the few records it hands back, and the option, info and
// code numbers (stable across libcurl releases).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "qel_part_http/transport.hpp"

namespace qel_part_http::linux {

struct CurlSlist;

struct CurlMessage {
    int msg;
    void* easy_handle;
    union {
        void* whatever;
        int result;
    } data;
};

struct CurlWaitFd {
    int fd;
    short events;
    short revents;
};

struct CurlWsFrame {
    int age;
    int flags;
    std::int64_t offset;
    std::int64_t bytesleft;
    std::size_t len;
};

struct CurlBlob {
    void* data;
    std::size_t len;
    unsigned int flags;
};

struct CurlVersionInfo {
    int age;
    const char* version;
    unsigned int version_num;
    const char* host;
    int features;
    const char* ssl_version;
    long ssl_version_num;
    const char* libz_version;
    const char* const* protocols;
};

// Options.
inline constexpr int kOptWriteData = 10001;
inline constexpr int kOptUrl = 10002;
inline constexpr int kOptReadData = 10009;
inline constexpr int kOptLowSpeedLimit = 19;
inline constexpr int kOptLowSpeedTime = 20;
inline constexpr int kOptHttpHeader = 10023;
inline constexpr int kOptKeyPasswd = 10026;
inline constexpr int kOptHeaderData = 10029;
inline constexpr int kOptCustomRequest = 10036;
inline constexpr int kOptNoProgress = 43;
inline constexpr int kOptNoBody = 44;
inline constexpr int kOptUpload = 46;
inline constexpr int kOptPost = 47;
inline constexpr int kOptFollowLocation = 52;
inline constexpr int kOptHttpVersion = 84;
inline constexpr int kOptSslCertType = 10086;
inline constexpr int kOptBufferSize = 98;
inline constexpr int kOptNoSignal = 99;
inline constexpr int kOptConnectOnly = 141;
inline constexpr int kOptTimeoutMs = 155;
inline constexpr int kOptConnectTimeoutMs = 156;
inline constexpr int kOptWriteFunction = 20011;
inline constexpr int kOptReadFunction = 20012;
inline constexpr int kOptHeaderFunction = 20079;
inline constexpr int kOptXferInfoFunction = 20219;
inline constexpr int kOptXferInfoData = 10057;
inline constexpr int kOptInFileSizeLarge = 30115;
inline constexpr int kOptPostFieldSizeLarge = 30120;
inline constexpr int kOptSslCertBlob = 40291;

// Info queries: a type base plus a number.
inline constexpr int kInfoString = 0x100000;
inline constexpr int kInfoLong = 0x200000;
inline constexpr int kInfoSocket = 0x500000;
inline constexpr int kInfoOffT = 0x600000;
inline constexpr int kInfoEffectiveUrl = kInfoString + 1;
inline constexpr int kInfoSizeUploadT = kInfoOffT + 7;
inline constexpr int kInfoSizeDownloadT = kInfoOffT + 8;
inline constexpr int kInfoNumConnects = kInfoLong + 26;
inline constexpr int kInfoPrimaryIp = kInfoString + 32;
inline constexpr int kInfoActiveSocket = kInfoSocket + 44;
inline constexpr int kInfoHttpVersion = kInfoLong + 46;
inline constexpr int kInfoTotalTimeT = kInfoOffT + 50;
inline constexpr int kInfoNameLookupTimeT = kInfoOffT + 51;
inline constexpr int kInfoConnectTimeT = kInfoOffT + 52;
inline constexpr int kInfoStartTransferTimeT = kInfoOffT + 54;
inline constexpr int kInfoAppConnectTimeT = kInfoOffT + 56;

inline constexpr int kMsgDone = 1;
inline constexpr int kPauseCont = 0;
inline constexpr std::size_t kWriteFuncPause = 0x10000001;
inline constexpr std::size_t kReadFuncAbort = 0x10000000;
inline constexpr short kWaitPollIn = 1;
inline constexpr short kWaitPollOut = 4;
inline constexpr int kCodeAgain = 81;
inline constexpr unsigned kBlobCopy = 1;
inline constexpr unsigned kWsText = 1;
inline constexpr unsigned kWsBinary = 2;
inline constexpr unsigned kWsCont = 4;
inline constexpr unsigned kWsClose = 8;

struct LibCurl {
    void* (*easy_init)() = nullptr;
    void (*easy_cleanup)(void*) = nullptr;
    int (*easy_setopt)(void*, int, ...) = nullptr;
    int (*easy_getinfo)(void*, int, ...) = nullptr;
    int (*easy_pause)(void*, int) = nullptr;
    const char* (*easy_strerror)(int) = nullptr;
    void* (*multi_init)() = nullptr;
    int (*multi_add_handle)(void*, void*) = nullptr;
    int (*multi_remove_handle)(void*, void*) = nullptr;
    int (*multi_perform)(void*, int*) = nullptr;
    int (*multi_poll)(void*, CurlWaitFd*, unsigned, int, int*) = nullptr;
    int (*multi_wakeup)(void*) = nullptr;
    CurlMessage* (*multi_info_read)(void*, int*) = nullptr;
    CurlSlist* (*slist_append)(CurlSlist*, const char*) = nullptr;
    void (*slist_free_all)(CurlSlist*) = nullptr;
    int (*ws_recv)(void*, void*, std::size_t, std::size_t*, const CurlWsFrame**) = nullptr;
    int (*ws_send)(void*, const void*, std::size_t, std::size_t*, std::int64_t, unsigned) = nullptr;

    std::uint32_t version = 0;
    bool websocket = false;
    TransportCapabilities capabilities;
};

// The process's library, loaded on the first call; nothing when no usable libcurl was found.
const LibCurl* library();

}  // namespace qel_part_http::linux
