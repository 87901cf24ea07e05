// The app's settings. The settings piece installs the content (general: language; sound: the games'
// sounds and vibrations; records: resetting every game's records) and tells the home screen how to
// open it.

#include "quindle/app.hpp"

namespace quindle {

// Settings seam: the settings piece is not part of the program yet. Once it is, this builds the
// `Preferences` (About, the general, sound and records groups with `reset_all_records` behind a
// confirmation, the extra provider, appearance option 2), installs it and answers
// `uses_own_window` and `open` from the returned settings state. Until then the home header stays
// empty, as it does for a settings piece that uses no window of its own.
AppSettings install_app_settings() { return AppSettings{}; }

}  // namespace quindle
