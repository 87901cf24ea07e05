#pragma once
// What the item's and the menu's handlers answer alike.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "qel_platform_linux/tray.hpp"

namespace qel_platform_linux::tray {

inline constexpr std::string_view PROPERTIES_INTERFACE = "org.freedesktop.DBus.Properties";

dbus::MethodError invalid_args(std::string message);
// The answer to every Set: nothing of the item or its menu is writable by the host.
dbus::MethodError read_only();
// Get and GetAll over `properties`, which belong to `own_interface` (an empty interface name also
// names it).
MethodResult serve_properties(const MethodCall& call, std::string_view own_interface, const Properties& properties);
// Routes a call to an object of `own_interface` (a call without interface names it too): Introspect
// answers `xml` as the object's own interfaces, Get and GetAll read `properties()`, Set is refused,
// and the object's own methods go to `own_method`.
MethodResult route_call(const MethodCall& call, std::string_view own_interface, const std::string& xml,
                        const std::function<Properties()>& properties,
                        const std::function<MethodResult(const MethodCall&)>& own_method);
// One method element on one line, its arguments as given.
std::string method_line(std::string_view name, std::initializer_list<std::string_view> args);
// The description of Get and GetAll that both objects put in their introspection documents.
std::string properties_interface_xml();

}  // namespace qel_platform_linux::tray
