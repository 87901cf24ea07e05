#include "hidden_nodes.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qel_toolkit_gtk {

namespace {

constexpr int kDeepest = 32;

GQuark opaque_mark() {
    static const GQuark mark = g_quark_from_static_string("qel-opaque-texture");
    return mark;
}

bool whole(float value) { return std::fabs(value - std::round(value)) < 1e-4F; }

// A move by whole units, and by how much; none for any other transformation.
bool whole_move(GskTransform* transform, float& dx, float& dy) {
    dx = dy = 0;
    if (transform == nullptr) return true;
    if (gsk_transform_get_category(transform) < GSK_TRANSFORM_CATEGORY_2D_TRANSLATE) return false;
    gsk_transform_to_translate(transform, &dx, &dy);
    return whole(dx) && whole(dy);
}

// Whether a node lays opaque pixels over all its bounds by itself.
bool opaque_leaf(GskRenderNode* node) {
    switch (gsk_render_node_get_node_type(node)) {
        case GSK_COLOR_NODE:
            return gsk_color_node_get_color(node)->alpha >= 1.0F;
        case GSK_TEXTURE_NODE:
            return g_object_get_qdata(G_OBJECT(gsk_texture_node_get_texture(node)), opaque_mark()) != nullptr;
        default:
            return false;
    }
}

// Whether the opaque leaves among a container's children cover `area` between them (a frame handed
// square by square), edges that meet within a small fraction of a unit counting as met. Cut into
// slabs at every edge across: each slab must be covered from top to bottom by the leaves that span
// it.
bool leaves_cover(GskRenderNode* container, const graphene_rect_t& area) {
    constexpr float kMeet = 1e-3F;
    struct Box {
        float left, top, right, bottom;
    };
    std::vector<Box> boxes;
    double covered = 0;
    for (guint i = 0; i < gsk_container_node_get_n_children(container); ++i) {
        GskRenderNode* child = gsk_container_node_get_child(container, i);
        if (!opaque_leaf(child)) continue;
        graphene_rect_t bounds, inside;
        gsk_render_node_get_bounds(child, &bounds);
        if (!graphene_rect_intersection(&bounds, &area, &inside)) continue;
        boxes.push_back({inside.origin.x, inside.origin.y, inside.origin.x + inside.size.width,
                         inside.origin.y + inside.size.height});
        covered += static_cast<double>(inside.size.width) * inside.size.height;
    }
    // The leaves cover no more than their areas added up.
    if (boxes.empty() || covered < static_cast<double>(area.size.width) * area.size.height * (1 - 1e-4)) return false;
    std::vector<float> edges{area.origin.x, area.origin.x + area.size.width};
    for (const Box& box : boxes) {
        edges.push_back(box.left);
        edges.push_back(box.right);
    }
    std::sort(edges.begin(), edges.end());
    const float area_bottom = area.origin.y + area.size.height;
    std::vector<std::pair<float, float>> spans;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const float left = edges[e], right = edges[e + 1];
        if (right - left <= kMeet || left < area.origin.x - kMeet || right > area.origin.x + area.size.width + kMeet) {
            continue;
        }
        spans.clear();
        for (const Box& box : boxes) {
            if (box.left <= left + kMeet && box.right >= right - kMeet) spans.emplace_back(box.top, box.bottom);
        }
        std::sort(spans.begin(), spans.end());
        float reached = area.origin.y;
        for (const auto& [top, bottom] : spans) {
            if (top > reached + kMeet) break;
            reached = std::max(reached, bottom);
        }
        if (reached < area_bottom - kMeet) return false;
    }
    return true;
}

bool covers(GskRenderNode* node, graphene_rect_t area, int depth) {
    if (node == nullptr || depth > kDeepest) return false;
    graphene_rect_t bounds;
    switch (gsk_render_node_get_node_type(node)) {
        case GSK_COLOR_NODE:
            gsk_render_node_get_bounds(node, &bounds);
            return gsk_color_node_get_color(node)->alpha >= 1.0F && graphene_rect_contains_rect(&bounds, &area);
        case GSK_TEXTURE_NODE:
            gsk_render_node_get_bounds(node, &bounds);
            return g_object_get_qdata(G_OBJECT(gsk_texture_node_get_texture(node)), opaque_mark()) != nullptr &&
                   graphene_rect_contains_rect(&bounds, &area);
        case GSK_CONTAINER_NODE:
            for (guint i = gsk_container_node_get_n_children(node); i-- > 0;) {
                if (covers(gsk_container_node_get_child(node, i), area, depth + 1)) return true;
            }
            return leaves_cover(node, area);
        case GSK_TRANSFORM_NODE: {
            float dx = 0, dy = 0;
            if (!whole_move(gsk_transform_node_get_transform(node), dx, dy)) return false;
            graphene_rect_offset(&area, -dx, -dy);
            return covers(gsk_transform_node_get_child(node), area, depth + 1);
        }
        case GSK_CLIP_NODE:
            return graphene_rect_contains_rect(gsk_clip_node_get_clip(node), &area) &&
                   covers(gsk_clip_node_get_child(node), area, depth + 1);
        case GSK_DEBUG_NODE:
            return covers(gsk_debug_node_get_child(node), area, depth + 1);
        default:
            return false;
    }
}

// The whole units a node's bounds touch.
graphene_rect_t touched(GskRenderNode* node) {
    graphene_rect_t bounds;
    gsk_render_node_get_bounds(node, &bounds);
    const float left = std::floor(bounds.origin.x), top = std::floor(bounds.origin.y);
    return GRAPHENE_RECT_INIT(left, top, std::ceil(bounds.origin.x + bounds.size.width) - left,
                              std::ceil(bounds.origin.y + bounds.size.height) - top);
}

void drop_hidden(std::vector<GskRenderNode*>& nodes, int depth);

// `node` with what it hides of itself left out: the same node when nothing is, else one built anew
// around what is kept. A new reference either way.
GskRenderNode* without_hidden(GskRenderNode* node, int depth) {
    if (depth > kDeepest) return gsk_render_node_ref(node);
    switch (gsk_render_node_get_node_type(node)) {
        case GSK_CONTAINER_NODE: {
            const guint count = gsk_container_node_get_n_children(node);
            std::vector<GskRenderNode*> children;
            children.reserve(count);
            for (guint i = 0; i < count; ++i)
                children.push_back(gsk_render_node_ref(gsk_container_node_get_child(node, i)));
            drop_hidden(children, depth + 1);
            bool same = children.size() == count;
            for (guint i = 0; same && i < count; ++i) same = children[i] == gsk_container_node_get_child(node, i);
            GskRenderNode* kept = same ? gsk_render_node_ref(node)
                                       : gsk_container_node_new(children.data(), static_cast<guint>(children.size()));
            for (GskRenderNode* child : children) gsk_render_node_unref(child);
            return kept;
        }
        case GSK_TRANSFORM_NODE: {
            float dx = 0, dy = 0;
            GskTransform* transform = gsk_transform_node_get_transform(node);
            if (!whole_move(transform, dx, dy)) return gsk_render_node_ref(node);
            GskRenderNode* child = gsk_transform_node_get_child(node);
            GskRenderNode* kept = without_hidden(child, depth + 1);
            if (kept == child) {
                gsk_render_node_unref(kept);
                return gsk_render_node_ref(node);
            }
            GskRenderNode* moved = gsk_transform_node_new(kept, transform);
            gsk_render_node_unref(kept);
            return moved;
        }
        case GSK_CLIP_NODE: {
            GskRenderNode* child = gsk_clip_node_get_child(node);
            GskRenderNode* kept = without_hidden(child, depth + 1);
            if (kept == child) {
                gsk_render_node_unref(kept);
                return gsk_render_node_ref(node);
            }
            GskRenderNode* clipped = gsk_clip_node_new(kept, gsk_clip_node_get_clip(node));
            gsk_render_node_unref(kept);
            return clipped;
        }
        default:
            return gsk_render_node_ref(node);
    }
}

void drop_hidden(std::vector<GskRenderNode*>& nodes, int depth) {
    std::vector<GskRenderNode*> kept;
    kept.reserve(nodes.size());
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        const graphene_rect_t area = touched(nodes[j]);
        bool hidden = false;
        for (std::size_t i = j + 1; i < nodes.size() && !hidden; ++i) {
            graphene_rect_t bounds;
            gsk_render_node_get_bounds(nodes[i], &bounds);
            hidden = graphene_rect_contains_rect(&bounds, &area) && covers(nodes[i], area, depth);
        }
        if (hidden) {
            gsk_render_node_unref(nodes[j]);
            continue;
        }
        kept.push_back(without_hidden(nodes[j], depth));
        gsk_render_node_unref(nodes[j]);
    }
    nodes = std::move(kept);
}

}  // namespace

void mark_opaque_texture(GdkTexture* texture) {
    g_object_set_qdata(G_OBJECT(texture), opaque_mark(), GINT_TO_POINTER(1));
}

void drop_hidden_nodes(std::vector<GskRenderNode*>& nodes) { drop_hidden(nodes, 0); }

}  // namespace qel_toolkit_gtk
