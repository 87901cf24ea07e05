#pragma once
// The public-suffix list (libpsl) and the international domain name conversion (libidn2), opened at
// their first use: a program that never reads a cookie domain or a non-ASCII host name does not load
// them (nor libunistring under them) when it starts. Their headers give the types and flags only.

#include <idn2.h>
#include <libpsl.h>

namespace qel_part_http::detail {

struct PslLibrary {
    decltype(&psl_builtin) builtin = nullptr;
    decltype(&psl_is_public_suffix2) is_public_suffix2 = nullptr;
};

struct Idn2Library {
    decltype(&idn2_to_ascii_8z) to_ascii_8z = nullptr;
    decltype(&idn2_free) free = nullptr;
};

// Opened once, on the first call, and kept for the life of the process; null when the library
// cannot be opened or lacks one of the functions.
const PslLibrary* psl_library();
const Idn2Library* idn2_library();

}  // namespace qel_part_http::detail
