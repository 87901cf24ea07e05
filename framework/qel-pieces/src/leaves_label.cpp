// The label leaf: styled runs, inline markdown, links, selection, capped text scaling and line
// metrics; and the divider.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "qel/log.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/tree/mount.hpp"
#include "qel_core/nav/nav.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_pieces/leaves.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_spec/markdown.hpp"
#include "qel_spec/text.hpp"

namespace qel_pieces::leaves {

namespace {

constexpr const char* kTarget = "qel_pieces::leaves";
constexpr std::uint8_t kLabelLinkFeature = 30;

double effective_scale(double scale, const std::optional<double>& max_text_scale, const qel_spec::TextStyle& style) {
    if (!std::isfinite(scale) || scale <= 0) scale = 1.0;
    if (max_text_scale) {
        double factor = qel_core::text_scale(style);
        if (*max_text_scale < factor) scale = scale * *max_text_scale / factor;
    }
    return scale;
}

qel_spec::TextRun base_run(const LabelState& state, std::size_t start, std::size_t end) {
    qel_spec::TextRun run;
    run.style = state.style;
    run.foreground = state.colour;
    run.link = state.link;
    run.underline = state.underline;
    run.strikethrough = state.strikethrough;
    run.start = start;
    run.end = end;
    return run;
}

bool scheme_is_allowed(const std::string& link) {
    std::size_t colon = link.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = link.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

void follow(const LinkCallback& on_link, const std::string& link) {
    if (on_link) {
        (*on_link)(link);
    } else {
        perform_link(link);
    }
}

}  // namespace

void perform_link(const std::string& link) {
    if (!link.empty() && link[0] == '#') {
        qel_core::nav::navigate(std::string_view(link).substr(1));
    } else if (scheme_is_allowed(link)) {
        qel_core::tree::open_uri(link);
    } else {
        QEL_LOG_WARN(kTarget, "label link ignored: only http, https and mailto links open ({})", link);
    }
}

ResolvedRuns resolve_runs(LabelState& state, const std::string& source, const std::vector<qel_spec::TextRun>& runs) {
    ResolvedRuns resolved;
    if (state.markdown) {
        auto parsed = qel_spec::markdown::parse(source, state.style);
        if (parsed) {
            resolved.text = std::move(parsed->text);
            resolved.runs = std::move(parsed->runs);
        } else {
            QEL_LOG_WARN(kTarget, "label markdown shown as plain text: {}", parsed.error().message());
            resolved.text = source;
        }
    } else {
        resolved.text = source;
        resolved.runs = runs;
    }
    if (auto problem = qel_spec::validate_spans(resolved.text, resolved.runs)) {
        QEL_LOG_WARN(kTarget, "label runs ignored: {}; the text renders unstyled", *problem);
        resolved.runs.clear();
    }
    if (state.styled_base()) {
        std::vector<qel_spec::TextRun> covering;
        covering.reserve(resolved.runs.size() * 2 + 1);
        std::size_t at = 0;
        for (qel_spec::TextRun& run : resolved.runs) {
            if (run.start > at) covering.push_back(base_run(state, at, run.start));
            if (!run.link) run.link = state.link;
            if (!run.underline) run.underline = state.underline;
            if (!run.strikethrough) run.strikethrough = state.strikethrough;
            at = run.end;
            covering.push_back(std::move(run));
        }
        if (at < resolved.text.size()) covering.push_back(base_run(state, at, resolved.text.size()));
        resolved.runs = std::move(covering);
    }
    *state.source_text.borrow_mut() = source;
    *state.displayed_text.borrow_mut() = resolved.text;
    return resolved;
}

NodeId mount_label(Label piece, const NodeId& parent) {
    if (piece.link && qel_core::tree::supports(kLabelLinkFeature) != qel_core::tree::Support::Native) {
        // The native label cannot follow its own link: a tap on the whole label does.
        std::string link = std::move(*piece.link);
        piece.link.reset();
        LinkCallback on_link = piece.on_link;
        WrappedPiece wrapped;
        wrapped.inner = make_piece(
            [piece = std::move(piece)](const NodeId& at) mutable { return mount_label(std::move(piece), at); });
        wrapped.wrappers.emplace_back([link, on_link](BoxedPiece inner) {
            return make_piece([inner = std::move(inner), link, on_link](const NodeId& at) mutable {
                NodeId node = build(std::move(inner), at);
                enable_tap(node);
                attach_handler(node, [link, on_link](const qel_core::NativeEvent& event) {
                    if (event.kind == qel_core::EventKind::Tap) follow(on_link, link);
                });
                return node;
            });
        });
        return build_with_modifiers(std::move(wrapped), parent);
    }

    auto state = std::make_shared<LabelState>();
    state->link = piece.link;
    state->underline = piece.underline;
    state->strikethrough = piece.strikethrough;
    state->markdown = piece.markdown;
    state->style = piece.style;
    state->style.scale = effective_scale(piece.scale.get_untracked(), piece.max_text_scale, piece.style);
    if (piece.colour) state->colour = piece.colour->get_untracked();

    std::string source = text_get_untracked(piece.text);
    ResolvedRuns initial = resolve_runs(*state, source, piece.runs);

    LabelProps props;
    props.style = state->style;
    props.text = initial.text;
    props.runs = std::move(initial.runs);
    props.colour = state->colour;
    props.letter_spacing = piece.letter_spacing.get_untracked();
    props.line_height = piece.line_height.get_untracked();
    props.max_lines = static_cast<std::uint32_t>(std::max(0, piece.max_lines.get_untracked()));
    props.dim = piece.dim;
    props.wrap = piece.wrap;
    props.reports_selection = static_cast<bool>(piece.on_select);
    props.truncation = piece.truncation.get_untracked();
    props.alignment = piece.alignment;
    LabelUpdate::LineMetrics metrics{props.letter_spacing, props.line_height, piece.max_lines.get_untracked(),
                                     props.truncation};
    NodeId node = qel_core::tree::mount_element(parent, "qel.label", qel_core::AnyValue(std::move(props)), {});

    bool run_links =
        std::any_of(piece.runs.begin(), piece.runs.end(), [](const auto& run) { return run.link.has_value(); });
    if (piece.on_link || piece.link || piece.markdown || run_links) {
        attach_handler(node, [on_link = piece.on_link, link = piece.link](const qel_core::NativeEvent& event) {
            if (event.kind == qel_core::EventKind::LinkActivated) {
                if (const std::string* url = event.as<std::string>()) follow(on_link, *url);
            } else if (event.kind == qel_core::EventKind::Tap && link) {
                follow(on_link, *link);
            }
        });
    }
    if (piece.on_select) {
        set_selectable(node);
        attach_handler(node, [state, on_select = piece.on_select](const qel_core::NativeEvent& event) {
            if (event.kind != qel_core::EventKind::LabelSelection) return;
            const auto* range = event.as<qel_core::event::Range>();
            if (range == nullptr) return;
            std::string text = *state->displayed_text.borrow_mut();
            std::size_t start = std::min<std::size_t>(range->start, text.size());
            std::size_t end = std::min<std::size_t>(range->end, text.size());
            std::string selected;
            if (start < end && qel_spec::is_char_boundary(text, start) && qel_spec::is_char_boundary(text, end)) {
                selected = text.substr(start, end - start);
            }
            (*on_select)(std::move(selected));
        });
    }

    bool styled = piece.markdown || state->styled_base();
    sources::bind_label_text(std::move(piece.text), node, state, styled);

    if (piece.max_text_scale || piece.scale.is_dynamic()) {
        auto last = std::make_shared<double>(state->style.scale);
        qel_reactive::create_render_effect(
            [node, state, last, scale = piece.scale, cap = piece.max_text_scale, base = piece.style] {
                double now = effective_scale(scale.get(), cap, base);
                if (now == *last) return;
                *last = now;
                qel_reactive::untrack([&] {
                    state->style.scale = now;
                    send_update(node, qel_core::AnyValue(LabelUpdate{LabelUpdate::Style{state->style}}), true);
                    if (state->styled_base()) {
                        std::string source = *state->source_text.borrow_mut();
                        ResolvedRuns again = resolve_runs(*state, source, {});
                        send_update(node,
                                    qel_core::AnyValue(LabelUpdate{
                                        LabelUpdate::TextAndRuns{std::move(again.text), std::move(again.runs)}}),
                                    true);
                    }
                });
            });
    }

    if (piece.max_lines.is_dynamic() || piece.truncation.is_dynamic() || piece.letter_spacing.is_dynamic() ||
        piece.line_height.is_dynamic()) {
        auto last = std::make_shared<LabelUpdate::LineMetrics>(metrics);
        qel_reactive::create_render_effect([node, last, lines = piece.max_lines, cut = piece.truncation,
                                            spacing = piece.letter_spacing, height = piece.line_height] {
            LabelUpdate::LineMetrics now{spacing.get(), height.get(), lines.get(), cut.get()};
            if (now.max_lines == last->max_lines && now.truncation == last->truncation &&
                now.letter_spacing == last->letter_spacing && now.line_height == last->line_height) {
                return;
            }
            *last = now;
            qel_reactive::untrack([&] { send_update(node, qel_core::AnyValue(LabelUpdate{now}), true); });
        });
    }

    if (piece.colour) {
        bind_source(*piece.colour, node, false,
                    [](const Color& colour) { return LabelUpdate{LabelUpdate::Colour{colour}}; });
    }
    return node;
}

namespace {

// Measures the native separator as if it were horizontal, then turns the answer upright.
class VerticalDividerLayout final : public qel_core::layout::Layout {
public:
    qel_core::layout::Size measure(qel_core::layout::LayoutHost& host, const std::vector<NodeId>&,
                                   qel_core::layout::SizeProposal proposal) override {
        qel_core::layout::Size size = host.measure_self({proposal.height, proposal.width});
        return {size.height, size.width};
    }
    void place(qel_core::layout::LayoutHost&, const std::vector<NodeId>&, qel_core::layout::Rect) override {}
};

}  // namespace

NodeId mount_divider(Divider piece, const NodeId& parent) {
    DividerProps props{piece.vertical};
    if (!piece.vertical) return qel_core::tree::mount_element(parent, "qel.divider", qel_core::AnyValue(props), {});
    return qel_core::tree::mount_element_with_layout(parent, "qel.divider", qel_core::AnyValue(props),
                                                     std::make_shared<VerticalDividerLayout>(), {}, false);
}

}  // namespace qel_pieces::leaves

namespace qel_pieces::sources {

std::optional<qel_reactive::NodeKey> bind_label_text(Text text, qel_core::NodeId node,
                                                     std::shared_ptr<leaves::LabelState> state, bool styled) {
    using leaves::LabelUpdate;
    return bind_text(std::move(text), node, true, [state, styled](std::string changed) {
        leaves::ResolvedRuns again = leaves::resolve_runs(*state, changed, {});
        if (styled) {
            return qel_core::AnyValue(
                LabelUpdate{LabelUpdate::TextAndRuns{std::move(again.text), std::move(again.runs)}});
        }
        return qel_core::AnyValue(LabelUpdate{LabelUpdate::TextOnly{std::move(again.text)}});
    });
}

}  // namespace qel_pieces::sources
