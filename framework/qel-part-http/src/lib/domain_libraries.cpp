#include "domain_libraries.hpp"

#include <dlfcn.h>

namespace qel_part_http::detail {

namespace {

template <class Function>
bool resolve_domain_symbol(void* handle, const char* name, Function& out) {
    void* address = dlsym(handle, name);
    if (address == nullptr) return false;
    out = reinterpret_cast<Function>(address);
    return true;
}

const PslLibrary* open_psl() {
    void* handle = dlopen("libpsl.so.5", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    static PslLibrary library;
    if (!resolve_domain_symbol(handle, "psl_builtin", library.builtin) ||
        !resolve_domain_symbol(handle, "psl_is_public_suffix2", library.is_public_suffix2)) {
        return nullptr;
    }
    return &library;
}

const Idn2Library* open_idn2() {
    void* handle = dlopen("libidn2.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    static Idn2Library library;
    if (!resolve_domain_symbol(handle, "idn2_to_ascii_8z", library.to_ascii_8z) ||
        !resolve_domain_symbol(handle, "idn2_free", library.free)) {
        return nullptr;
    }
    return &library;
}

}  // namespace

const PslLibrary* psl_library() {
    static const PslLibrary* const library = open_psl();
    return library;
}

const Idn2Library* idn2_library() {
    static const Idn2Library* const library = open_idn2();
    return library;
}

}  // namespace qel_part_http::detail
