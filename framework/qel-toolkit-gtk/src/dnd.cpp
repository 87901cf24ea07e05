// Drag sources and drop targets on GTK: the content a drag offers, the hover answer, and the
// asynchronous, capped read of what is dropped.

#include "qel_toolkit_gtk/transfer.hpp"

#include <algorithm>

#include "qel/saturating.hpp"
#include "qel_toolkit_gtk/ffi_guard.hpp"
#include "qel_toolkit_gtk/object_ref.hpp"
#include "qel_toolkit_gtk/widgets.hpp"

namespace qel_toolkit_gtk::transfer {

namespace {

namespace spec_transfer = qel_spec::transfer;

GdkContentProvider* bytes_provider(std::string_view mime_type, const spec_transfer::Bytes& data) {
    qel::GBytesHandle bytes(g_bytes_new(data.data(), data.size()));
    return gdk_content_provider_new_for_bytes(std::string(mime_type).c_str(), bytes.get());
}

qel_spec::DropOffer offer_of(GdkDrop* drop, double x, double y) {
    qel_spec::DropOffer offer;
    gsize count = 0;
    const char* const* types = gdk_content_formats_get_mime_types(gdk_drop_get_formats(drop), &count);
    for (gsize i = 0; i < count; ++i) offer.mime_types.emplace_back(types[i]);
    if ((gdk_drop_get_actions(drop) & GDK_ACTION_COPY) != 0) offer.operations.push_back(qel_spec::kDropCopy);
    offer.x = x;
    offer.y = y;
    offer.from_this_app = gdk_drop_get_drag(drop) != nullptr;
    return offer;
}

// One read in progress; it owns itself until it hands its answer over.
struct StreamRead {
    ObjectRef stream;
    ObjectRef cancellable;
    std::string mime_type;
    std::function<void(DroppedItems)> done;
    std::size_t max_bytes = 0;
    spec_transfer::Bytes buffer;

    void next() {
        g_input_stream_read_bytes_async(stream.as<GInputStream>(), kReadChunk, G_PRIORITY_DEFAULT,
                                        cancellable.as<GCancellable>(), &StreamRead::on_chunk, this);
    }

    void finish(DroppedItems result) {
        std::function<void(DroppedItems)> answer = std::move(done);
        delete this;
        answer(std::move(result));
    }

    static void on_chunk(GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<StreamRead*>(data);
        ffi_guard([&] {
            GError* error = nullptr;
            qel::GBytesHandle chunk(g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error));
            qel::GErrorHandle failure(error);
            if (!chunk) {
                self->finish(std::unexpected(std::string(failure ? failure->message : "read failed")));
                return;
            }
            gsize size = 0;
            const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk.get(), &size));
            if (size == 0) {
                self->finish(self->decode());
                return;
            }
            if (self->buffer.size() + size > self->max_bytes) {
                self->finish(std::unexpected(std::string("dropped data is larger than the limit")));
                return;
            }
            self->buffer.insert(self->buffer.end(), bytes, bytes + size);
            self->next();
        });
    }

    DroppedItems decode() {
        if (mime_type == spec_transfer::kTransferMimeType) {
            std::optional<std::vector<spec_transfer::TransferItem>> items = spec_transfer::decode_items(buffer);
            if (!items) return std::unexpected(std::string("the dropped payload is not a valid transfer payload"));
            return std::move(*items);
        }
        spec_transfer::TransferItem item;
        item.representations.emplace_back(mime_type, std::move(buffer));
        return std::vector<spec_transfer::TransferItem>{std::move(item)};
    }
};

// One accepted drop: its target, offer and the limit on how long its read may take.
struct DropRead {
    ObjectRef drop;
    qel_spec::DropTarget target;
    qel_spec::DropOffer offer;
    ObjectRef cancellable = ObjectRef::adopt(g_cancellable_new());
    guint timeout = 0;
};

void finish_drop(const std::shared_ptr<DropRead>& read, DroppedItems items) {
    if (read->timeout != 0) g_source_remove(std::exchange(read->timeout, 0));
    bool taken = false;
    if (items) {
        taken = read->target.drop(read->offer, std::move(*items));
    } else {
        read->target.leave();
    }
    gdk_drop_finish(read->drop.as<GdkDrop>(), taken ? GDK_ACTION_COPY : GdkDragAction(0));
}

void on_drop_stream(GObject* source, GAsyncResult* result, gpointer data) {
    auto* holder = static_cast<std::shared_ptr<DropRead>*>(data);
    std::shared_ptr<DropRead> read = std::move(*holder);
    delete holder;
    ffi_guard([&] {
        const char* chosen = nullptr;
        GError* error = nullptr;
        GInputStream* stream = gdk_drop_read_finish(GDK_DROP(source), result, &chosen, &error);
        qel::GErrorHandle failure(error);
        if (stream == nullptr) {
            finish_drop(read, std::unexpected(std::string("the drop could not be read")));
            return;
        }
        ObjectRef owned = ObjectRef::adopt(stream);
        read_dropped_stream(stream, chosen != nullptr ? chosen : "", read->cancellable.as<GCancellable>(),
                            [read](DroppedItems items) { finish_drop(read, std::move(items)); });
    });
}

gboolean on_drop(const qel_spec::DropTarget& target, GdkDrop* drop, double x, double y) {
    qel_spec::DropOffer offer = offer_of(drop, x, y);
    if (target.hover(offer) == qel_spec::kDropNone) return FALSE;
    auto read = std::make_shared<DropRead>();
    read->drop = ObjectRef::retain(drop);
    read->target = target;
    read->offer = offer;
    std::vector<std::string> preference{std::string(qel_spec::transfer::kTransferMimeType)};
    for (const std::string& type : target.accepted_types)
        if (std::find(preference.begin(), preference.end(), type) == preference.end()) preference.push_back(type);
    std::vector<const char*> types;
    for (const std::string& type : preference) types.push_back(type.c_str());
    types.push_back(nullptr);
    std::weak_ptr<DropRead> weak = read;
    read->timeout = add_timeout(kReadTimeoutSeconds * 1000, G_PRIORITY_DEFAULT, [weak] {
        if (auto live = weak.lock()) {
            live->timeout = 0;
            g_cancellable_cancel(live->cancellable.as<GCancellable>());
        }
    });
    gdk_drop_read_async(drop, types.data(), G_PRIORITY_DEFAULT, read->cancellable.as<GCancellable>(), &on_drop_stream,
                        new std::shared_ptr<DropRead>(read));
    return TRUE;
}

}  // namespace

GdkContentProvider* drag_content(const std::vector<spec_transfer::TransferItem>& items) {
    if (items.empty()) return nullptr;
    std::optional<spec_transfer::Bytes> payload = spec_transfer::encode_items(items);
    if (!payload) return nullptr;
    std::vector<GdkContentProvider*> providers{bytes_provider(spec_transfer::kTransferMimeType, *payload)};
    for (const spec_transfer::Representation& representation : items.front().representations)
        providers.push_back(bytes_provider(representation.mime_type, *representation.data));
    // The union takes the providers over.
    return gdk_content_provider_new_union(providers.data(), providers.size());
}

void add_drag_source(GtkWidget* view, ItemProvider provider) {
    input::mark_targetable(view);
    GtkDragSource* source = gtk_drag_source_new();
    gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
    connect_guarded<GdkContentProvider*(GtkDragSource*, double, double)>(
        source, "prepare",
        [provider](GtkDragSource* drag, double x, double y) -> GdkContentProvider* {
            if (!provider || !*provider) return nullptr;
            std::optional<std::vector<spec_transfer::TransferItem>> items = (*provider)(x, y);
            GdkContentProvider* content = items ? drag_content(*items) : nullptr;
            if (content == nullptr) return nullptr;
            if (GtkWidget* widget = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(drag))) {
                ObjectRef paintable = ObjectRef::adopt(gtk_widget_paintable_new(widget));
                gtk_drag_source_set_icon(drag, paintable.as<GdkPaintable>(), qel::saturating_cast<int>(x),
                                         qel::saturating_cast<int>(y));
            }
            return content;
        },
        nullptr);
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(source));
}

void enable_drop_target(GtkWidget* view, qel_spec::DropTarget target) {
    input::mark_targetable(view);
    std::vector<const char*> types;
    for (const std::string& type : target.accepted_types) types.push_back(type.c_str());
    types.push_back(qel_spec::transfer::kTransferMimeType.data());
    GdkContentFormats* formats = gdk_content_formats_new(types.data(), static_cast<guint>(types.size()));
    GtkDropTargetAsync* controller = gtk_drop_target_async_new(formats, GDK_ACTION_COPY);
    for (const char* signal : {"drag-enter", "drag-motion"}) {
        connect_guarded<GdkDragAction(GtkDropTargetAsync*, GdkDrop*, double, double)>(
            controller, signal,
            [target](GtkDropTargetAsync*, GdkDrop* drop, double x, double y) -> GdkDragAction {
                return target.hover(offer_of(drop, x, y)) == qel_spec::kDropCopy ? GDK_ACTION_COPY : GdkDragAction(0);
            },
            GdkDragAction(0));
    }
    connect_guarded<void(GtkDropTargetAsync*, GdkDrop*)>(controller, "drag-leave",
                                                         [target](GtkDropTargetAsync*, GdkDrop*) { target.leave(); });
    connect_guarded<gboolean(GtkDropTargetAsync*, GdkDrop*, double, double)>(
        controller, "drop",
        [target](GtkDropTargetAsync*, GdkDrop* drop, double x, double y) { return on_drop(target, drop, x, y); },
        FALSE);
    gtk_widget_add_controller(view, GTK_EVENT_CONTROLLER(controller));
}

void read_dropped_stream(GInputStream* stream, std::string mime_type, GCancellable* cancellable,
                         std::function<void(DroppedItems)> done, std::size_t max_bytes) {
    auto* read = new StreamRead{ObjectRef::retain(stream),
                                cancellable != nullptr ? ObjectRef::retain(cancellable) : ObjectRef(),
                                std::move(mime_type),
                                std::move(done),
                                max_bytes,
                                {}};
    read->next();
}

}  // namespace qel_toolkit_gtk::transfer
