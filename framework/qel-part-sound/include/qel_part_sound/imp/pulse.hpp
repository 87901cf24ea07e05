#pragma once
// The four entry points of the sound server's simple API that the mixer uses, resolved by name
// from "libpulse-simple.so.0" at run time, so that the program neither links against it nor needs
// its headers. The types mirror the library's documented C declarations.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qel_part_sound::imp {

struct PaSimple;  // the library's opaque stream handle

struct PaSampleFormat {
    int format;  // pa_sample_format_t
    std::uint32_t rate;
    std::uint8_t channels;
};

struct PaBufferAttr {
    std::uint32_t maxlength;
    std::uint32_t tlength;
    std::uint32_t prebuf;
    std::uint32_t minreq;
    std::uint32_t fragsize;
};

inline constexpr int pa_sample_s16le = 3;
inline constexpr int pa_stream_playback = 1;
// The server's default for a buffer attribute.
inline constexpr std::uint32_t pa_default_attr = 0xFFFFFFFFu;

using PaSimpleNew = PaSimple* (*)(const char* server, const char* name, int direction, const char* device,
                                  const char* stream_name, const PaSampleFormat* format, const void* channel_map,
                                  const PaBufferAttr* attributes, int* error);
using PaSimpleWrite = int (*)(PaSimple* stream, const void* data, std::size_t bytes, int* error);
using PaSimpleFlush = int (*)(PaSimple* stream, int* error);
using PaSimpleFree = void (*)(PaSimple* stream);

struct PulseApi {
    PaSimpleNew simple_new = nullptr;
    PaSimpleWrite simple_write = nullptr;
    PaSimpleFlush simple_flush = nullptr;
    PaSimpleFree simple_free = nullptr;
};

// Loads the library with lazy binding and resolves the four functions; none when the library or
// any of them is missing (a library that loaded stays loaded).
std::optional<PulseApi> load_pulse_simple();

using PulseLoader = std::optional<PulseApi> (*)();

// Replaces how engines find the library, for the whole process; null restores `load_pulse_simple`.
// Used to run the engine against a stand-in server.
void set_pulse_loader(PulseLoader loader);
std::optional<PulseApi> load_pulse();

}  // namespace qel_part_sound::imp
