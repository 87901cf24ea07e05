// Alerts, prompts and file choosers for the core's presentations, and the URI opener.

#include "qel_toolkit_gtk/presentations.hpp"

#include <adwaita.h>

#include <charconv>
#include <memory>
#include <unordered_map>

#include "qel/gobject_ref.hpp"
#include "qel/log.hpp"
#include "qel_core/environment/urls.hpp"
#include "qel_toolkit_gtk/borrow.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/stylesheets.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr const char* kPresentTarget = "qel_toolkit_gtk";

using qel_core::present::Response;

// One shown presentation: answered once; its dialog is closed after the answer.
struct Shown {
    std::uint64_t id = 0;
    ObjectRef dialog;  // AdwMessageDialog or GtkFileChooserNative
    bool answered = false;
};

struct PresentationTable {
    RefCell<std::unordered_map<std::uint64_t, std::shared_ptr<Shown>>> shown;
};
PresentationTable& presentations() { return PerThread<PresentationTable>::get(); }

// Closes again on every frame while the dialog is still shown: a dialog that refused one close
// (a close-request handler holding it, for instance) goes as soon as it lets itself be closed.
gboolean retry_dialog_close(GtkWidget* dialog, GdkFrameClock*, gpointer) {
    if (!gtk_widget_get_visible(dialog) || gtk_widget_get_root(dialog) == nullptr) return G_SOURCE_REMOVE;
    // Closing may destroy the dialog; it must outlive this callback.
    ObjectRef held = ObjectRef::retain(dialog);
    gtk_window_close(GTK_WINDOW(dialog));
    return gtk_widget_get_visible(dialog) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void close_answered_dialog(GtkWindow* dialog) {
    ObjectRef held = ObjectRef::retain(dialog);
    gtk_window_close(dialog);
    if (gtk_widget_get_visible(GTK_WIDGET(dialog))) {
        gtk_widget_add_tick_callback(GTK_WIDGET(dialog), &retry_dialog_close, nullptr, nullptr);
    }
}

void answer(const std::shared_ptr<Shown>& shown, Response response) {
    if (shown->answered) return;
    shown->answered = true;
    presentations().shown.borrow_mut()->erase(shown->id);
    emit_event(qel_core::kAppTarget, {qel_core::EventKind::Presentation,
                                      qel_core::event::Keyed{shown->id, qel_core::AnyValue(std::move(response))}});
    if (!shown->dialog) return;
    if (GTK_IS_NATIVE_DIALOG(shown->dialog.get())) {
        gtk_native_dialog_destroy(shown->dialog.as<GtkNativeDialog>());
    } else {
        close_answered_dialog(shown->dialog.as<GtkWindow>());
    }
}

GtkWindow* parent_window(GtkToolkit& toolkit) {
    for (const SecondaryWindow& window : toolkit.windows) {
        if (window.window && gtk_window_is_active(window.window.as<GtkWindow>())) return window.window.as<GtkWindow>();
    }
    GtkWidget* main_root = toolkit.main_root_view.as<GtkWidget>();
    GtkRoot* root = main_root != nullptr ? gtk_widget_get_root(main_root) : nullptr;
    return root != nullptr && GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
}

GtkWidget* new_message_dialog(GtkWindow* parent, const std::string& title, const std::optional<std::string>& body) {
    return adw_message_dialog_new(parent, title.c_str(), body ? body->c_str() : nullptr);
}

void show_alert(GtkWindow* parent, const std::shared_ptr<Shown>& shown, const qel_core::present::Alert& alert) {
    GtkWidget* dialog = new_message_dialog(parent, alert.title, alert.message);
    auto* message = ADW_MESSAGE_DIALOG(dialog);
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const std::string id = std::to_string(i);
        adw_message_dialog_add_response(message, id.c_str(), alert.buttons[i].label.c_str());
        switch (alert.buttons[i].role) {
            case qel_core::present::ButtonRole::Destructive:
                adw_message_dialog_set_response_appearance(message, id.c_str(), ADW_RESPONSE_DESTRUCTIVE);
                break;
            case qel_core::present::ButtonRole::Cancel:
                adw_message_dialog_set_close_response(message, id.c_str());
                break;
            default:
                adw_message_dialog_set_response_appearance(message, id.c_str(), ADW_RESPONSE_SUGGESTED);
                adw_message_dialog_set_default_response(message, id.c_str());
                break;
        }
    }
    shown->dialog = ObjectRef::retain(dialog);
    connect_guarded<void(AdwMessageDialog*, const char*)>(
        dialog, "response",
        [shown](AdwMessageDialog*, const char* response) { answer(shown, alert_answer(response ? response : "")); });
    gtk_window_present(GTK_WINDOW(dialog));
}

void show_prompt(GtkWindow* parent, const std::shared_ptr<Shown>& shown, const qel_core::present::Prompt& prompt) {
    GtkWidget* dialog = new_message_dialog(parent, prompt.title, prompt.message);
    auto* message = ADW_MESSAGE_DIALOG(dialog);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), prompt.placeholder.c_str());
    gtk_editable_set_text(GTK_EDITABLE(entry), prompt.initial_text.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    adw_message_dialog_set_extra_child(message, entry);
    adw_message_dialog_add_response(message, "cancel", prompt.cancel_label.c_str());
    adw_message_dialog_set_close_response(message, "cancel");
    adw_message_dialog_add_response(message, "ok", prompt.ok_label.c_str());
    adw_message_dialog_set_response_appearance(message, "ok", ADW_RESPONSE_SUGGESTED);
    adw_message_dialog_set_default_response(message, "ok");
    shown->dialog = ObjectRef::retain(dialog);
    WeakRef weak_entry(entry);
    connect_guarded<void(AdwMessageDialog*, const char*)>(
        dialog, "response", [shown, weak_entry](AdwMessageDialog*, const char* response) {
            ObjectRef live = weak_entry.lock();
            if (g_strcmp0(response, "ok") == 0 && live) {
                answer(shown, Response::text(gtk_editable_get_text(live.as<GtkEditable>())));
            } else {
                answer(shown, Response::dismissed());
            }
        });
    gtk_window_present(GTK_WINDOW(dialog));
}

void add_filters(GtkFileChooser* chooser, const std::vector<qel_core::present::FileFilter>& filters) {
    for (const qel_core::present::FileFilter& filter : filters) {
        ObjectRef made = ObjectRef::adopt(gtk_file_filter_new());
        gtk_file_filter_set_name(made.as<GtkFileFilter>(), filter.name.c_str());
        for (const std::string& extension : filter.extensions)
            gtk_file_filter_add_pattern(made.as<GtkFileFilter>(), ("*." + extension).c_str());
        gtk_file_chooser_add_filter(chooser, made.as<GtkFileFilter>());
    }
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    ObjectRef files = ObjectRef::adopt(gtk_file_chooser_get_files(chooser));
    if (!files) return paths;
    const guint count = g_list_model_get_n_items(files.as<GListModel>());
    for (guint i = 0; i < count; ++i) {
        ObjectRef file = ObjectRef::adopt(g_list_model_get_item(files.as<GListModel>(), i));
        qel::GMemory<char> path(g_file_get_path(file.as<GFile>()));
        if (!path) continue;
        paths.emplace_back(path.get());
    }
    return paths;
}

void show_chooser(GtkWindow* parent, const std::shared_ptr<Shown>& shown, GtkFileChooserAction action,
                  const std::string& title, const std::vector<qel_core::present::FileFilter>& filters, bool multiple,
                  const std::string& initial_name) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    add_filters(GTK_FILE_CHOOSER(chooser), filters);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE && !initial_name.empty()) {
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), initial_name.c_str());
    }
    shown->dialog = ObjectRef::adopt(chooser);
    connect_guarded<void(GtkNativeDialog*, int)>(chooser, "response", [shown](GtkNativeDialog* dialog, int response) {
        if (response != GTK_RESPONSE_ACCEPT) {
            answer(shown, Response::dismissed());
            return;
        }
        answer(shown, file_chooser_answer(chosen_paths(GTK_FILE_CHOOSER(dialog))));
    });
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

Response alert_answer(std::string_view response_id) {
    std::string_view digits = response_id;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::uint64_t index = 0;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return Response::dismissed();
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (error != std::errc() || end != digits.data() + digits.size()) return Response::dismissed();
    return Response::button(index);
}

Response file_chooser_answer(const std::vector<std::string>& native_paths) {
    for (const std::string& path : native_paths) {
        if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) {
            QEL_LOG_WARN(kPresentTarget, "gtk: the chosen file {} has a name that is not UTF-8; the choice is dropped",
                         qel::quoted(path));
            return Response::dismissed();
        }
    }
    if (native_paths.empty()) return Response::dismissed();
    return Response::paths(native_paths);
}

void present_alert(GtkToolkit& toolkit, std::uint64_t presentation_id,
                   const qel_core::present::PresentationSpec& spec) {
    auto shown = std::make_shared<Shown>();
    shown->id = presentation_id;
    presentations().shown.borrow_mut()->insert_or_assign(presentation_id, shown);
    GtkWindow* parent = parent_window(toolkit);
    std::visit(
        [&](const auto& form) {
            using Form = std::decay_t<decltype(form)>;
            if constexpr (std::is_same_v<Form, qel_core::present::Alert>) {
                show_alert(parent, shown, form);
            } else if constexpr (std::is_same_v<Form, qel_core::present::Prompt>) {
                show_prompt(parent, shown, form);
            } else if constexpr (std::is_same_v<Form, qel_core::present::OpenFiles>) {
                show_chooser(parent, shown, GTK_FILE_CHOOSER_ACTION_OPEN, form.title, form.filters, form.allow_multiple,
                             {});
            } else if constexpr (std::is_same_v<Form, qel_core::present::ChooseFolder>) {
                show_chooser(parent, shown, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, form.title, {}, false, {});
            } else {
                show_chooser(parent, shown, GTK_FILE_CHOOSER_ACTION_SAVE, form.title, form.filters, false,
                             form.initial_name);
            }
        },
        spec.form);
}

void dismiss_alert(std::uint64_t presentation_id) {
    std::shared_ptr<Shown> shown;
    {
        auto table = presentations().shown.borrow();
        auto found = table->find(presentation_id);
        if (found == table->end()) return;
        shown = found->second;
    }
    answer(shown, Response::dismissed());
}

bool open_uri(const std::string& uri) {
    if (!qel_core::urls::opener_allowed(uri)) {
        QEL_LOG_WARN(kPresentTarget, "gtk: {} is not a web or mail address; not opened", qel::quoted(uri));
        return false;
    }
    GError* error = nullptr;
    ObjectRef context = ObjectRef::adopt(new_launch_context());
    const bool launched =
        g_app_info_launch_default_for_uri(uri.c_str(), context.as<GAppLaunchContext>(), &error) != FALSE;
    qel::GErrorHandle failure(error);
    if (!launched) {
        QEL_LOG_WARN(kPresentTarget, "gtk: opening {} failed: {}", qel::quoted(uri), failure ? failure->message : "?");
    }
    return true;
}

}  // namespace qel_toolkit_gtk
