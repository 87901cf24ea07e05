#include "qel_part_sound/imp/pulse.hpp"

#include <dlfcn.h>

#include <atomic>

namespace qel_part_sound::imp {
namespace {

std::atomic<PulseLoader> g_loader{nullptr};

template <class Function>
bool resolve(void* library, const char* symbol, Function& out) {
    void* address = dlsym(library, symbol);
    if (!address) return false;
    out = reinterpret_cast<Function>(address);
    return true;
}

}  // namespace

std::optional<PulseApi> load_pulse_simple() {
    void* library = dlopen("libpulse-simple.so.0", RTLD_LAZY);
    if (!library) return std::nullopt;
    PulseApi api;
    if (!resolve(library, "pa_simple_new", api.simple_new) || !resolve(library, "pa_simple_write", api.simple_write) ||
        !resolve(library, "pa_simple_flush", api.simple_flush) ||
        !resolve(library, "pa_simple_free", api.simple_free)) {
        return std::nullopt;
    }
    return api;
}

void set_pulse_loader(PulseLoader loader) { g_loader.store(loader); }

std::optional<PulseApi> load_pulse() {
    const PulseLoader loader = g_loader.load();
    return loader ? loader() : load_pulse_simple();
}

}  // namespace qel_part_sound::imp
