#pragma once
// The four entry points of the sound server's simple API that the mixer uses, resolved by name
// from "libpulse-simple.so.0" at run time, so that the program does not link against it. The types
// come from the library's own header.

#include <pulse/simple.h>

#include <cstdint>
#include <optional>

namespace qel_part_sound::imp {

// The server's default for a buffer attribute.
inline constexpr std::uint32_t pa_default_attr = static_cast<std::uint32_t>(-1);

using PaSimpleNew = decltype(&pa_simple_new);
using PaSimpleWrite = decltype(&pa_simple_write);
using PaSimpleFlush = decltype(&pa_simple_flush);
using PaSimpleFree = decltype(&pa_simple_free);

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
