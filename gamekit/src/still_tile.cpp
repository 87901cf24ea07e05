#include "gamekit/still_tile.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "gamekit/sprites.hpp"
#include "qel_core/environment/ambient.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/layout/text_measure.hpp"
#include "qel_core/tasks/after_first_frame.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_reactive/reactive.hpp"
#include "qel_spec/assets.hpp"

namespace gamekit {

namespace {

namespace image = qel_core::image;
namespace present = qel_core::present;
namespace canvas = qel_pieces::canvas;

// Where one of the build's pictures stands: still loading, decoded, or not to be had.
struct Ready {
    std::optional<image::Image> picture;
    bool missing = false;
    friend bool operator==(const Ready& a, const Ready& b) = default;
};

present::Future<> load_ready(std::string path, qel_reactive::Signal<Ready> ready) {
    std::optional<qel_spec::AssetBytes> asset = qel_spec::read_asset(path);
    if (!asset) {
        ready.set(Ready{std::nullopt, true});
        co_return;
    }
    image::DecodeBytes decode = image::new_source(
        std::make_shared<const std::vector<std::uint8_t>>(asset->data(), asset->data() + asset->size()));
    std::expected<image::Image, image::ImageError> decoded = co_await decode;
    ready.set(decoded ? Ready{std::move(*decoded), false} : Ready{std::nullopt, true});
}

// The fields of a probe line, split at single spaces.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t space = line.find(' ');
        fields.push_back(line.substr(0, space));
        if (space == std::string_view::npos) return fields;
        line.remove_prefix(space + 1);
    }
}

std::optional<double> read_measure(std::string_view field) {
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::hex);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::string> read_hex_text(std::string_view field) {
    if (field.size() % 2 != 0) return std::nullopt;
    std::string text;
    text.reserve(field.size() / 2);
    for (std::size_t i = 0; i < field.size(); i += 2) {
        unsigned byte = 0;
        const auto [end, error] = std::from_chars(field.data() + i, field.data() + i + 2, byte, 16);
        if (error != std::errc() || end != field.data() + i + 2) return std::nullopt;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

std::optional<FontProbe> read_probe(std::string_view line) {
    const std::vector<std::string_view> fields = fields_of(line);
    if (fields.size() != 11) return std::nullopt;
    FontProbe probe;
    unsigned weight = 0;
    const auto [end, error] = std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), weight);
    if (error != std::errc() || end != fields[0].data() + fields[0].size()) return std::nullopt;
    if (weight != 0 && (weight % 100 != 0 || weight > 900)) return std::nullopt;
    probe.weight = static_cast<std::uint16_t>(weight);
    if (fields[1] != "0" && fields[1] != "1") return std::nullopt;
    probe.italic = fields[1] == "1";
    std::optional<std::string> text = read_hex_text(fields[2]);
    if (!text || text->empty()) return std::nullopt;
    probe.text = std::move(*text);
    std::array<double*, 8> measures = {&probe.metrics.ink_x,      &probe.metrics.ink_y,     &probe.metrics.ink_width,
                                       &probe.metrics.ink_height, &probe.metrics.width,     &probe.metrics.height,
                                       &probe.metrics.baseline,   &probe.metrics.cap_height};
    for (std::size_t i = 0; i < measures.size(); ++i) {
        std::optional<double> value = read_measure(fields[3 + i]);
        if (!value) return std::nullopt;
        *measures[i] = *value;
    }
    return probe;
}

// The build's probes of a form's pictures: none when the file is missing or not in its form, and
// the art cannot tell whether the desktop's font is the build's.
std::optional<std::vector<FontProbe>> probes_of(std::string_view id, std::size_t form) {
    std::optional<qel_spec::AssetBytes> asset = qel_spec::read_asset(still_tile_fonts_asset(id, form));
    if (!asset) return std::nullopt;
    return parse_font_probes(asset->view());
}

// Whether the desktop's interface font measures the probes as the build's did.
bool measure_as_drawn(const std::vector<FontProbe>& probes) {
    return std::all_of(probes.begin(), probes.end(), [](const FontProbe& probe) {
        return qel_core::measure_text(probe.text, probe_style(probe), kFontProbeSize) == probe.metrics;
    });
}

// The tile's pictures, one per form and scale the build draws, each loaded when a screen of its
// scale first asks for that form; and the drawing's own picture, loaded only if the art is ever
// drawn live. Loads are started under the tile's owner rather than the draw effect's, which each
// redraw replaces.
struct StillPictures {
    using Scales = std::array<std::optional<qel_reactive::Signal<Ready>>, kStillTileScales.size()>;
    std::string id;
    qel_reactive::OwnerKey owner;
    std::vector<Scales> ready;
    std::optional<sprites::ImageSignal> own;
    // Whether each form's pictures were drawn in the desktop's fonts, asked once a form. Each
    // weight a probe measures is a font look-up of its own, so while the window's first frame is
    // still to show the picture stands and the probes are measured after that frame; only a
    // desktop whose font is not the build's then sees the art drawn again, live.
    std::vector<std::optional<qel_reactive::Signal<bool>>> fonts_match;

    bool fonts_are_the_desktops(const std::shared_ptr<StillPictures>& self, std::size_t form) {
        std::optional<qel_reactive::Signal<bool>>& slot = fonts_match[form];
        if (!slot) {
            qel_reactive::untrack([&] {
                std::optional<std::vector<FontProbe>> probes = probes_of(id, form);
                const bool measure = probes && !probes->empty();
                const bool later = measure && qel_core::present::first_frame_pending();
                const bool now = probes && (!measure || later || measure_as_drawn(*probes));
                qel_reactive::with_owner(owner, [&] { slot.emplace(now); });
                if (!later) return;
                std::weak_ptr<StillPictures> weak = self;
                qel_core::present::after_first_frame([weak, form, probes = std::move(*probes)] {
                    std::shared_ptr<StillPictures> pictures = weak.lock();
                    if (!pictures || !pictures->fonts_match[form]) return;
                    if (!measure_as_drawn(probes)) pictures->fonts_match[form]->set(false);
                });
            });
        }
        return slot->get();
    }

    // The picture the drawing itself reads, for drawing the art live.
    std::optional<image::Image> own_picture(const StillTile& art) {
        if (art.picture.empty()) return std::nullopt;
        if (!own) {
            own = qel_reactive::untrack([&] {
                return qel_reactive::with_owner(owner, [&] { return sprites::load_image(std::string(art.picture)); });
            });
        }
        return own->get();
    }

    Ready at(std::size_t form, std::size_t index) {
        std::optional<qel_reactive::Signal<Ready>>& slot = ready[form][index];
        if (!slot) {
            qel_reactive::untrack([&] {
                qel_reactive::with_owner(owner, [&] {
                    slot.emplace(Ready{});
                    present::spawn(load_ready(still_tile_asset(id, kStillTileScales[index], form), *slot));
                });
            });
        }
        return slot->get();
    }
};

}  // namespace

StillTileShows still_tile_shows(bool picture_decoded, bool picture_missing, double width, double height) {
    if (!(width > 0 && height > 0)) return StillTileShows::Nothing;
    if (picture_decoded) return StillTileShows::Picture;
    return picture_missing ? StillTileShows::Drawing : StillTileShows::Nothing;
}

std::size_t still_tile_scale_index(double display_scale) {
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < kStillTileScales.size(); ++i) {
        if (display_scale >= kStillTileScales[i]) chosen = i;
    }
    return chosen;
}

StillTile still_art(canvas::DrawFunction draw) {
    return {{},
            [draw = std::move(draw)](canvas::Painter& painter, const std::optional<image::Image>& /*picture*/,
                                     double width, double height) { draw(painter, width, height); }};
}

namespace {

// "<id>/tile_art", with the form after the first.
std::string still_tile_stem(std::string_view id, std::size_t form) {
    std::string stem = std::string(id) + "/tile_art";
    if (form != 0) stem += "-" + std::to_string(form);
    return stem;
}

}  // namespace

std::string still_tile_fonts_asset(std::string_view id, std::size_t form) {
    return still_tile_stem(id, form) + ".fonts";
}

std::string format_font_probes(const std::vector<FontProbe>& probes) {
    std::string file;
    auto append_measure = [&](double value) {
        std::array<char, 64> buffer{};
        const auto [end, error] =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::hex);
        file.push_back(' ');
        file.append(buffer.data(), error == std::errc() ? end : buffer.data());
    };
    for (const FontProbe& probe : probes) {
        file += std::to_string(probe.weight);
        file += probe.italic ? " 1 " : " 0 ";
        constexpr std::string_view kDigits = "0123456789abcdef";
        for (const char c : probe.text) {
            const auto byte = static_cast<unsigned char>(c);
            file.push_back(kDigits[byte >> 4]);
            file.push_back(kDigits[byte & 0xF]);
        }
        const qel_core::TextMetrics& m = probe.metrics;
        for (double value : {m.ink_x, m.ink_y, m.ink_width, m.ink_height, m.width, m.height, m.baseline, m.cap_height})
            append_measure(value);
        file.push_back('\n');
    }
    return file;
}

std::optional<std::vector<FontProbe>> parse_font_probes(std::string_view file) {
    std::vector<FontProbe> probes;
    while (!file.empty()) {
        const std::size_t end = file.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        std::optional<FontProbe> probe = read_probe(file.substr(0, end));
        if (!probe) return std::nullopt;
        probes.push_back(std::move(*probe));
        file.remove_prefix(end + 1);
    }
    return probes;
}

std::vector<FontProbe> interface_font_texts(const canvas::DrawCommands& commands) {
    // Each probe starts with a sample of letters and digits, so that two fonts that happen to
    // measure a short text alike (a score of "x2") still measure apart.
    std::vector<FontProbe> probes;
    for (const auto& command : commands) {
        const auto* text = command.get_if<qel_draw::canvas::DrawText>();
        if (text == nullptr || (text->family && !text->family->empty()) || text->text.empty()) continue;
        const std::uint16_t weight = qel_core::TextStyle::css_weight(text->weight).value_or(0);
        auto probe = std::find_if(probes.begin(), probes.end(), [&](const FontProbe& kept) {
            return kept.weight == weight && kept.italic == text->italic;
        });
        if (probe == probes.end()) {
            probes.push_back(FontProbe{weight, text->italic, std::string(kFontProbeSample) + " " + text->text, {}});
            continue;
        }
        // Each text once: a board of equal numbers measures no more than one of them.
        const std::string spaced = " " + probe->text + " ";
        if (spaced.find(" " + text->text + " ") == std::string::npos) probe->text += " " + text->text;
    }
    return probes;
}

qel_core::TextStyle probe_style(const FontProbe& probe) {
    qel_core::TextStyle style;
    if (probe.weight != 0) style.weight = static_cast<qel_draw::canvas::FontWeight>(probe.weight / 100 - 1);
    style.italic = probe.italic;
    return style;
}

std::string still_tile_asset(std::string_view id, double scale, std::size_t form) {
    std::string name = still_tile_stem(id, form);
    if (scale != 1) name += "@" + std::to_string(static_cast<int>(scale)) + "x";
    return name + ".png";
}

qel_pieces::BoxedPiece still_tile(std::string_view id, StillTile art) {
    auto pictures = std::make_shared<StillPictures>();
    pictures->id = std::string(id);
    pictures->owner = qel_reactive::current_owner();
    pictures->ready.resize(still_forms(art));
    pictures->fonts_match.resize(still_forms(art));
    return decorate::Decorated(decorate::canvas_of([pictures, art = std::move(art)](canvas::Painter& painter,
                                                                                    double width, double height) {
               const std::size_t form = art.form ? std::min(art.form(), still_forms(art) - 1) : 0;
               const decorate::PictureDraw& live = art.forms.empty() ? art.draw : art.forms[form];
               auto draw_over = [&] {
                   if (art.over) art.over(painter, pictures->own_picture(art), width, height);
               };
               if (!pictures->fonts_are_the_desktops(pictures, form)) {
                   live(painter, pictures->own_picture(art), width, height);
                   draw_over();
                   return;
               }
               const std::size_t wanted = still_tile_scale_index(qel_core::display_scale());
               const Ready ready = pictures->at(form, wanted);
               std::optional<image::Image> shown = ready.picture;
               // Until the picture for a new screen's scale has decoded, the one already shown stays.
               const StillPictures::Scales& scales = pictures->ready[form];
               for (std::size_t other = 0; !shown && other < scales.size(); ++other) {
                   if (other != wanted && scales[other]) shown = scales[other]->get().picture;
               }
               switch (still_tile_shows(shown.has_value(), ready.missing, width, height)) {
                   case StillTileShows::Nothing:
                       return;
                   case StillTileShows::Picture:
                       canvas::draw_image(painter, *shown, {0, 0, width, height});
                       draw_over();
                       return;
                   case StillTileShows::Drawing:
                       break;
               }
               live(painter, pictures->own_picture(art), width, height);
               draw_over();
           }))
        .expand(decorate::Axis::Both)
        .boxed();
}

}  // namespace gamekit
