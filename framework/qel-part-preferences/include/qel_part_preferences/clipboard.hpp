#pragma once
// Putting a text on the desktop clipboard without the toolkit: the text is piped into "wl-copy" or
// "xclip", whichever the display server suggests first. Blocks until the program has ended; any
// thread may call it.

#include <string>
#include <string_view>
#include <vector>

namespace qel_part_preferences {

// True when one of the clipboard programs took the text.
bool copy_to_clipboard(std::string_view text);

// Runs `program` (looked up on PATH, never through a shell) with `arguments`, writes `text` to its
// standard input and waits for it: true when it read the whole text and exited with status 0.
bool run_clipboard_helper(const std::string& program, const std::vector<std::string>& arguments, std::string_view text);

}  // namespace qel_part_preferences
