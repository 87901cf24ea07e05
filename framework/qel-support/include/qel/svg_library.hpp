#pragma once
// The SVG library (librsvg), opened at the first SVG the program draws rather than when it starts:
// most screens draw none, and loading it with the program costs every start its relocations and
// resident pages. Header-only: the includer has librsvg's headers on its include path and does not
// link librsvg; the table is shared by the whole program (one static in an inline function).

#include <dlfcn.h>
#include <librsvg/rsvg.h>

namespace qel {

// The functions the program calls, typed as the headers declare them.
struct SvgLibrary {
    decltype(&rsvg_handle_new_from_data) new_from_data = nullptr;
    decltype(&rsvg_handle_new_from_file) new_from_file = nullptr;
    decltype(&rsvg_handle_set_stylesheet) set_stylesheet = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size_in_pixels = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsic_dimensions = nullptr;
    decltype(&rsvg_handle_render_document) render_document = nullptr;
};

namespace detail {

template <class Function>
bool resolve_svg_symbol(void* library, const char* symbol, Function& out) {
    void* address = dlsym(library, symbol);
    if (address == nullptr) return false;
    out = reinterpret_cast<Function>(address);
    return true;
}

inline const SvgLibrary* open_svg_library() {
    // Kept open for the life of the process: handles and their classes live in it.
    void* library = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static SvgLibrary table;
    if (!resolve_svg_symbol(library, "rsvg_handle_new_from_data", table.new_from_data) ||
        !resolve_svg_symbol(library, "rsvg_handle_new_from_file", table.new_from_file) ||
        !resolve_svg_symbol(library, "rsvg_handle_set_stylesheet", table.set_stylesheet) ||
        !resolve_svg_symbol(library, "rsvg_handle_get_intrinsic_size_in_pixels", table.intrinsic_size_in_pixels) ||
        !resolve_svg_symbol(library, "rsvg_handle_get_intrinsic_dimensions", table.intrinsic_dimensions) ||
        !resolve_svg_symbol(library, "rsvg_handle_render_document", table.render_document)) {
        return nullptr;
    }
    return &table;
}

}  // namespace detail

// The library's functions, opened on the first call; null when librsvg cannot be opened or lacks
// one of them (then every SVG fails to load, as a document that does not parse does).
inline const SvgLibrary* svg_library() {
    static const SvgLibrary* const library = detail::open_svg_library();
    return library;
}

}  // namespace qel
