// How the settings rows size their controls: the expanding layout's width rule, and for each row
// form (portable, own window, panel slot) the width its slider, value label and text field get.

#include "qel_piece_settings/control_width.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qel_core/layout/decorators.hpp"
#include "qel_piece_settings/content.hpp"
#include "qel_piece_settings/row.hpp"
#include "qel_piece_settings/state.hpp"
#include "qel_reactive/runtime.hpp"
#include "qel_test/layout_host.hpp"
#include "qel_test/recording_tree.hpp"
#include "qel_test/with_tree.hpp"

namespace qel_piece_settings {
namespace {

using qel_core::NodeId;
using qel_core::layout::Size;
using qel_core::layout::SizeProposal;
using qel_test::RecordingTree;
using qel_test::fake_layout::FakeLayoutHost;

TEST(ControlWidthLayout, FillsTheOfferWithinItsBounds) {
    constexpr double kNoLimit = std::numeric_limits<double>::infinity();
    struct Case {
        double minimum;
        double maximum;
        std::optional<double> offered;
        double natural;
        double width;
    };
    const Case cases[] = {
        {140, kNoLimit, 100.0, 90, 140},  // never below the minimum
        {140, kNoLimit, 300.0, 90, 300},  // takes all it is offered
        {140, kNoLimit, std::nullopt, 90, 140},
        {140, kNoLimit, std::nullopt, 200, 200},  // without an offer, its child's width
        {0, 360, 500.0, 90, 360},                 // never above the maximum
        {140, kNoLimit, std::numeric_limits<double>::quiet_NaN(), 90, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << " " << c.offered.value_or(-1) << " " << c.natural);
        FakeLayoutHost host;
        NodeId child = host.add(qel_test::fake_layout::takes_width(c.natural, 30));
        ExpandingWidthLayout layout(c.minimum, c.maximum);
        Size size = layout.measure(host, {child}, SizeProposal{c.offered, std::nullopt});
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, 30);
        if (c.offered) {
            EXPECT_EQ(host.proposals[child].back().width, std::optional<double>(c.width));
        }
    }
}

// How a control element is sized: by the layout node right around it.
struct SizeRule {
    enum class Kind { Exact, Expanding, None } kind = Kind::None;
    double width = 0;
    friend bool operator==(const SizeRule&, const SizeRule&) = default;
};

SizeRule size_rule_of(const RecordingTree& tree, NodeId element) {
    std::optional<NodeId> parent = tree.at(element).parent;
    if (!parent) return {};
    const auto& layout = tree.at(*parent).layout;
    if (auto* frame = dynamic_cast<qel_core::layout::FrameLayout*>(layout.get()); frame && frame->width) {
        return {SizeRule::Kind::Exact, *frame->width};
    }
    if (auto* expanding = dynamic_cast<ExpandingWidthLayout*>(layout.get())) {
        return {SizeRule::Kind::Expanding, expanding->minimum};
    }
    return {};
}

TEST(ControlWidthRows, EachRowFormSizesItsSliderValueAndTextField) {
    using Kind = SizeRule::Kind;
    enum class Form { Portable, OwnWindow, Slot };
    struct Case {
        const char* what;
        Form form;
        SizeRule slider;
        SizeRule text_field;
        // The value label beside a formatted slider: framed with its id, or plain without one.
        bool value_column;
    };
    const Case cases[] = {
        {"portable", Form::Portable, {Kind::Exact, 200}, {Kind::Expanding, 160}, true},
        {"own window", Form::OwnWindow, {Kind::Expanding, 140}, {Kind::Expanding, 160}, false},
        {"panel slot", Form::Slot, {Kind::Exact, 180}, {Kind::Exact, 180}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qel_test::with_tree([&c](RecordingTree& tree, NodeId root) {
            qel_reactive::Signal<double> volume(4.0);
            qel_reactive::Signal<std::string> name(std::string("Ada"));
            ValueFormat format = std::make_shared<const std::function<std::string(double)>>(
                [](double value) { return std::to_string(static_cast<int>(value)) + " dB"; });
            SettingsRow slider_row = slider(Text(std::string("Volume")), 0, 10, volume, std::nullopt, format)
                                         .with_element_id(ElementId(std::string("pref_volume")));
            SettingsRow name_row = text_field(Text(std::string("Name")), name);
            Preferences preferences;
            preferences.skip_table = true;
            std::shared_ptr<SettingsState> state = std::move(preferences)
                                                       .group(SettingsGroup("general", Text(std::string("General")))
                                                                  .row(slider_row.clone())
                                                                  .row(name_row.clone()))
                                                       .install();
            for (const SettingsRow* row : {&slider_row, &name_row}) {
                BoxedPiece piece;
                switch (c.form) {
                    case Form::Portable:
                        piece = row_piece(state, *row);
                        break;
                    case Form::OwnWindow:
                        piece = *window_row(state, *row);
                        break;
                    case Form::Slot:
                        piece = row == &slider_row ? slider_control(std::get<kind::Slider>(row->payload), std::nullopt,
                                                                    row->element_id, 180)
                                                   : text_field_control(std::get<kind::TextField>(row->payload),
                                                                        std::nullopt, row->element_id, 180);
                        break;
                }
                qel_pieces::build(std::move(piece), root);
            }
            qel_reactive::flush_now();
            EXPECT_EQ(size_rule_of(tree, *tree.first_of_kind("qel.slider")), c.slider);
            EXPECT_EQ(size_rule_of(tree, *tree.first_of_kind("qel.text_field")), c.text_field);
            std::optional<NodeId> value = tree.find_by_id(keyed_id("pref_value", "pref_volume"));
            EXPECT_EQ(value.has_value(), c.value_column);
            if (value) {
                EXPECT_EQ(size_rule_of(tree, *value), (SizeRule{Kind::Exact, 52}));
            }
        });
    }
}

}  // namespace
}  // namespace qel_piece_settings
