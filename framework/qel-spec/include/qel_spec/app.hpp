#pragma once
// Records shared by the core and the backend: a node's accessibility record and the app and window
// description.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel_spec {

// The role a node announces to assistive technology; None keeps the native view's own. The backend
// receives the byte.
enum class AccessibleRole : std::uint8_t {
    None = 0,
    Button = 1,
    Switch = 2,
    Slider = 3,
    TextBox = 4,
    Heading = 5,
    Image = 6,
    Meter = 7,
    Group = 8,
    Tree = 9,
    TreeItem = 10,
    Tab = 11,
    TabList = 12,
};

struct Accessibility {
    std::optional<std::string> label;
    std::optional<std::string> value;
    std::optional<std::string> hint;
    AccessibleRole role_kind = AccessibleRole::None;
    std::uint8_t role_level = 0;
    std::optional<std::string> identifier;  // the element ID
    std::uint8_t flags[2] = {0, 0};
    std::optional<bool> selected;  // none: not given

    // Present texts replace, a set role is copied with its level, the flags are OR-ed and a set
    // tri-state is copied; absent parts of `override_record` leave this record unchanged.
    void merge(const Accessibility& override_record);

    friend bool operator==(const Accessibility&, const Accessibility&) = default;
};

// The name a screen reader reads for an element whose view has no value of its own to show: the
// label, then the value after a space, as the toolkit itself names a labelled range ("Score 2048");
// the value alone when there is no label. A view with a value of its own (a scale, a progress bar)
// is named by its label and read by that value.
std::optional<std::string> accessible_name(const std::optional<std::string>& label,
                                           const std::optional<std::string>& value);

struct WindowSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// What sits above a window's content. Any value other than the first two means no title bar.
enum class TitleBarStyle : std::uint8_t { HeaderBar = 0, OverlayTitleBar = 1, None = 2 };

// How a window's background is drawn.
enum class WindowBackground : std::uint8_t { Ordinary = 3, Transparent = 4 };

struct AppDescription {
    std::string name;
    std::optional<std::string> display_name;
    std::optional<std::string> version;
    std::optional<std::string> default_locale;
    // (locale tag, catalog source text) of the app's embedded catalogs.
    std::vector<std::pair<std::string_view, std::string_view>> catalogs;
    // Computes the window title at launch, in place of the name.
    std::shared_ptr<const std::function<std::string()>> title;
    std::optional<std::string> frame_key;
    std::optional<std::string> window_id;
    WindowSize window_size;
    std::optional<WindowSize> min_window_size;
    bool decorated = false;
    bool resizable = false;
    bool fit_content_height = false;
    bool start_hidden = false;
    TitleBarStyle title_bar_style = TitleBarStyle::HeaderBar;
    WindowBackground background{};

    // The framework's defaults: "Qel", 480 by 640, decorated, resizable, ordinary background.
    static AppDescription new_description();
    AppDescription& set_version(std::string_view text);
};

}  // namespace qel_spec
