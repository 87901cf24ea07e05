/* The plainest programs that show a picture of the window's size every frame, to set the program's
 * frame rate beside: one widget in a GTK window or in a libadwaita application window (as the
 * program's), showing either a new texture of its whole size each frame ("whole") or one texture
 * kept across frames with eight new 256 x 256 ones moving over it ("kept"). Frames are driven by
 * the frame clock, as a game's are.
 *   anchor whole|kept plain|adw WIDTH HEIGHT */
#include <adwaita.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    GtkWidget parent;
    guint frame;
    GdkTexture* kept;
} Anchor;
typedef struct {
    GtkWidgetClass parent;
} AnchorClass;
G_DEFINE_TYPE(Anchor, anchor, GTK_TYPE_WIDGET)

static gboolean whole = TRUE;

static GdkTexture* new_texture(int width, int height, guint seed) {
    const gsize stride = (gsize)width * 4;
    guint32* pixels = g_malloc(stride * (gsize)height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            pixels[(gsize)y * (gsize)width + (gsize)x] =
                0xFF000000u | ((x + seed) & 0xFFu) << 16 | ((y + seed * 3) & 0xFFu) << 8 | (seed & 0xFFu);
        }
    }
    GBytes* bytes = g_bytes_new_take(pixels, stride * (gsize)height);
    GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, stride);
    g_bytes_unref(bytes);
    return texture;
}

static void anchor_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
    Anchor* anchor = (Anchor*)widget;
    const int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
    const graphene_rect_t all = GRAPHENE_RECT_INIT(0, 0, (float)width, (float)height);
    if (whole) {
        GdkTexture* texture = new_texture(width, height, anchor->frame);
        gtk_snapshot_append_texture(snapshot, texture, &all);
        g_object_unref(texture);
        return;
    }
    if (anchor->kept == NULL || gdk_texture_get_width(anchor->kept) != width ||
        gdk_texture_get_height(anchor->kept) != height) {
        g_clear_object(&anchor->kept);
        anchor->kept = new_texture(width, height, 7);
    }
    gtk_snapshot_append_texture(snapshot, anchor->kept, &all);
    for (guint i = 0; i < 8; i++) {
        GdkTexture* texture = new_texture(256, 256, anchor->frame + i * 31);
        const float x = (float)((anchor->frame * (3 + i) + i * 200) % (guint)MAX(width - 256, 1));
        const float y = (float)((anchor->frame * (2 + i) + i * 90) % (guint)MAX(height - 256, 1));
        const graphene_rect_t place = GRAPHENE_RECT_INIT(x, y, 256, 256);
        gtk_snapshot_append_texture(snapshot, texture, &place);
        g_object_unref(texture);
    }
}

static gboolean next_frame(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
    (void)clock;
    (void)data;
    ((Anchor*)widget)->frame++;
    gtk_widget_queue_draw(widget);
    return G_SOURCE_CONTINUE;
}

static void anchor_class_init(AnchorClass* klass) { GTK_WIDGET_CLASS(klass)->snapshot = anchor_snapshot; }

static void anchor_init(Anchor* anchor) {
    gtk_widget_set_hexpand(GTK_WIDGET(anchor), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(anchor), TRUE);
    gtk_widget_add_tick_callback(GTK_WIDGET(anchor), next_frame, NULL, NULL);
}

static char** arguments;

static void activate(GtkApplication* application, gpointer data) {
    (void)data;
    const gboolean adw = strcmp(arguments[2], "adw") == 0;
    GtkWidget* window = adw ? adw_application_window_new(application) : gtk_application_window_new(application);
    gtk_window_set_default_size(GTK_WINDOW(window), atoi(arguments[3]), atoi(arguments[4]));
    gtk_window_set_title(GTK_WINDOW(window), "frame-rate anchor");
    GtkWidget* widget = g_object_new(anchor_get_type(), NULL);
    if (adw) {
        adw_application_window_set_content(ADW_APPLICATION_WINDOW(window), widget);
    } else {
        gtk_window_set_child(GTK_WINDOW(window), widget);
    }
    gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    arguments = argv;
    whole = strcmp(argv[1], "whole") == 0;
    AdwApplication* application = adw_application_new("org.tollivar.FrameRateAnchor", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), NULL);
    char* none[] = {argv[0], NULL};
    return g_application_run(G_APPLICATION(application), 1, none);
}
