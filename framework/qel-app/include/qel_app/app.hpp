#pragma once
// The app driver. `run` is the whole life of a GUI program: it prepares the process-wide services,
// hands the GTK backend the description and the activation hook, runs the main loop and emits the
// last lifecycle event once the loop has returned. The activation hook builds the bound tree over
// the main window and mounts the app's root piece under it.
//
// UI thread only, except where a function says otherwise.

#include "qel_spec/app.hpp"
#include "qel_core/tree/values.hpp"
#include "qel_pieces/piece.hpp"

#include <functional>
#include <optional>
#include <string_view>

namespace qel_core::app {

// Builds the app's root piece; called once, under the window's root scope, after the tree is
// installed.
using RootBuilder = std::function<qel_pieces::BoxedPiece()>;

// Runs the application to its end. `root` builds what the main window shows. An app that always
// shows one appearance names it in `appearance`: the backend takes it before its stylesheets first
// load, so they are not loaded light and then again dark once the root applies the appearance.
void run(qel_spec::AppDescription description, RootBuilder root,
         std::optional<qel_core::ColorScheme> appearance = std::nullopt);

// The window size that `QEL_WINDOW` asks for ("<width>x<height>", blanks around either number
// allowed); none when the value is malformed, partial or not positive.
std::optional<qel_spec::WindowSize> window_size_from(std::string_view value);

// Starts the automation layer (server, recorder, action log) when its environment asks for it;
// nothing otherwise.
void start_automation();

}  // namespace qel_core::app
