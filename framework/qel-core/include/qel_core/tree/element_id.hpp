#pragma once
// Element ids: the names by which the automation layer finds elements ("home_settings", "su_cell",
// "qel::search"). Every package declares the ids its pieces use in the link-time table
// DECLARATIONS; the index built from the whole table tells which package owns an id, and refuses
// to exist when two packages disagree about one.
//
// Declaring ids (at namespace scope, in a library that is linked whole):
//   QEL_DECLARE_ELEMENT_ID("my-package", "1.2.0", "my_button", false);
//   QEL_DECLARE_ELEMENT_ID("my-package", "1.2.0", "my_row", true);   // carries an instance key

#include "qel_core/tree/link_table.hpp"

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel_core::element_id {

// One declaration. The strings are static (literals).
struct ElementIdDeclaration {
    std::string_view id;
    std::string_view package;
    std::string_view version;
    std::string_view file;   // empty when not recorded
    std::uint32_t line = 0;  // 0 when not recorded
    // The id names a family of elements that carry an instance key ("su_cell:12"), not one element.
    bool keyed = false;
};

// The link-time table of declarations: LinkTable<DECLARATIONS>::records().
struct DECLARATIONS {
    using Record = ElementIdDeclaration;
};

// One id of the index: its declaring package and version, where it was declared ("file:line", in
// byte order, without duplicates; empty when no declaration recorded a file) and its kind.
struct ElementIdEntry {
    std::string id;
    std::string package;
    std::string version;
    std::vector<std::string> locations;
    bool keyed = false;
    friend bool operator==(const ElementIdEntry&, const ElementIdEntry&) = default;
};

// The entries in ascending byte order of their ids, or the message that names the first conflict.
using DeclarationIndex = std::expected<std::vector<ElementIdEntry>, std::string>;

// The index of this program's table, built on the first call (from any thread; callers arriving
// during the build wait for it) and then fixed for the life of the process.
const DeclarationIndex& declaration_index();

// Builds an index from declarations in table order. Declarations of one id agree when kind,
// package and version are equal, and are merged; anything else is a conflict, which stops the
// build.
DeclarationIndex build_declaration_index(std::span<const ElementIdDeclaration> records);

// The declared part of an element id: the text before the first ':' that is not half of a "::"
// pair (what follows it is an instance key); the whole id when there is none. "su_cell:12" gives
// "su_cell", "qel::search" stays whole, "a:::b" gives "a::".
std::string_view base_id(std::string_view id);

}  // namespace qel_core::element_id

// Declares an element id without a source location.
#define QEL_DECLARE_ELEMENT_ID(package, version, id, keyed)        \
    QEL_LINK_RECORD(::qel_core::element_id::DECLARATIONS, package, \
                    ::qel_core::element_id::ElementIdDeclaration{id, package, version, "", 0, keyed})
