#pragma once
// Text transforms for checking layouts and comparing displayed texts: the pseudo-locale's accents
// and the removal of the invisible direction isolates placed around message arguments.

#include <string>
#include <string_view>

namespace qel_localization {

// " ・ロング": appended to every text shown under a pseudo-locale.
inline constexpr std::string_view kPseudoTail = " \u30FB\u30ED\u30F3\u30B0";

// Whether `tag` names a pseudo-locale ("en-XA", case-sensitive); its base tag is the tag without
// the last three bytes.
bool is_pseudo_locale(std::string_view tag);

// The text with A E I O U Y and their lower-case letters replaced by the same letters with an acute.
std::string pseudo_accent(std::string_view text);

// The pseudo-locale form of a found text: accents, then the tail.
std::string pseudo_transform(std::string_view text);

// The text without U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE.
std::string without_isolation_marks(std::string_view text);

}  // namespace qel_localization
