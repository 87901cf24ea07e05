#include "qel_spec/app.hpp"

namespace qel_spec {

void Accessibility::merge(const Accessibility& override_record) {
    if (override_record.label) label = override_record.label;
    if (override_record.value) value = override_record.value;
    if (override_record.hint) hint = override_record.hint;
    if (override_record.role_kind != AccessibleRole::None) {
        role_kind = override_record.role_kind;
        role_level = override_record.role_level;
    }
    if (override_record.identifier) identifier = override_record.identifier;
    flags[0] |= override_record.flags[0];
    flags[1] |= override_record.flags[1];
    if (override_record.selected) selected = override_record.selected;
}

std::optional<std::string> accessible_name(const std::optional<std::string>& label,
                                           const std::optional<std::string>& value) {
    if (!value || value->empty()) return label;
    if (!label || label->empty()) return value;
    return *label + " " + *value;
}

AppDescription AppDescription::new_description() {
    AppDescription description;
    description.name = "Qel";
    description.window_size = {480, 640};
    description.decorated = true;
    description.resizable = true;
    description.background = WindowBackground::Ordinary;
    return description;
}

AppDescription& AppDescription::set_version(std::string_view text) {
    version = std::string(text);
    return *this;
}

}  // namespace qel_spec
