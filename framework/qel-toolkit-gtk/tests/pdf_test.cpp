// PDF export of canvas pages into memory, checked on the document's own structure.

#include "qel_toolkit_gtk/pdf.hpp"

#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "qel_core/environment/image.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_toolkit_gtk/events.hpp"

namespace qel_toolkit_gtk {
namespace {

namespace canvas = qel_pieces::canvas;
using qel_core::EventKind;
using qel_core::NativeEvent;
using qel_core::image::BytesAnswer;

struct PdfAnswer {
    std::uint64_t target = 0;
    std::uint64_t key = 0;
    BytesAnswer answer;
};

std::vector<PdfAnswer>& record_pdf_answers() {
    thread_local std::vector<PdfAnswer> answers;
    set_event_sink([](std::uint64_t target, NativeEvent event) {
        ASSERT_EQ(event.kind, EventKind::PdfExported);
        const auto* keyed = event.as<qel_core::event::Keyed>();
        ASSERT_NE(keyed, nullptr);
        const auto* answer = keyed->result.get_if<BytesAnswer>();
        ASSERT_NE(answer, nullptr);
        answers.push_back({target, keyed->key, *answer});
    });
    return answers;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Page objects ("/Type /Page", not the "/Type /Pages" of the page tree).
int page_count(const std::string& pdf) {
    int count = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
        if (at + 11 >= pdf.size() || pdf[at + 11] != 's') ++count;
    }
    return count;
}

std::vector<std::pair<double, double>> media_boxes(const std::string& pdf) {
    static const std::regex box(R"(/MediaBox \[ 0 0 ([0-9.]+) ([0-9.]+) \])");
    std::vector<std::pair<double, double>> sizes;
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator(); ++it) {
        sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

canvas::DrawCommands square(canvas::Rgba colour) {
    return {canvas::Fill{canvas::Shape::rect(10, 10, 50, 50), colour},
            canvas::Shadow{canvas::Color::literal({0, 0, 0, 0.5}), 4, 2, 2},
            canvas::Fill{canvas::Shape::ellipse(20, 20, 30, 30), colour}};
}

TEST(PdfExport, EachPageKeepsItsOwnSizeAndTheAnswerCarriesTheDocument) {
    qel_test::on_fresh_thread([] {
        std::vector<PdfAnswer>& answers = record_pdf_answers();
        std::vector<PdfPage> pages = {
            {square({1, 0, 0, 1}), 200, 100}, {square({0, 1, 0, 1}), 612, 792}, {{}, 300.5, 150}};
        PdfOutcome outcome = export_pdf(8, pages, PdfMetadata{"Scores", "Player One"});
        ASSERT_TRUE(outcome.has_value()) << outcome.error();
        const std::string pdf = text_of(*outcome);
        EXPECT_TRUE(pdf.starts_with("%PDF-"));
        EXPECT_NE(pdf.rfind("%%EOF"), std::string::npos);
        EXPECT_EQ(page_count(pdf), 3);
        EXPECT_EQ(media_boxes(pdf), (std::vector<std::pair<double, double>>{{200, 100}, {300.5, 150}, {612, 792}}));
        EXPECT_NE(pdf.find("/Title (Scores)"), std::string::npos);
        EXPECT_NE(pdf.find("/Author (Player One)"), std::string::npos);

        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].target, qel_core::kAppTarget);
        EXPECT_EQ(answers[0].key, 8u);
        EXPECT_EQ(answers[0].answer, BytesAnswer(*outcome));
    });
}

TEST(PdfExport, WithoutPagesTheDocumentHasNoPagesAndAValidCrossReference) {
    struct Case {
        const char* name;
        PdfMetadata metadata;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"no metadata", {}, {}},
        // "Zoë" in UTF-16BE: Z 005A, o 006F, ë 00EB.
        {"title and author", {"Zo\xC3\xAB", "A"}, {"/Title <FEFF005A006F00EB>", "/Author <FEFF0041>", "/Info 3 0 R"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfOutcome outcome = write_pdf({}, c.metadata);
        ASSERT_TRUE(outcome.has_value()) << outcome.error();
        const std::string pdf = text_of(*outcome);
        EXPECT_TRUE(pdf.starts_with("%PDF-1.5\n"));
        EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
        EXPECT_EQ(page_count(pdf), 0);
        EXPECT_NE(pdf.find("/Count 0"), std::string::npos);
        for (const std::string& piece : c.expected) EXPECT_NE(pdf.find(piece), std::string::npos) << piece;
        if (c.expected.empty()) {
            EXPECT_EQ(pdf.find("/Info"), std::string::npos);
        }

        // startxref names the table; every entry names the offset of its object.
        std::size_t startxref = pdf.rfind("startxref\n");
        ASSERT_NE(startxref, std::string::npos);
        std::size_t table = std::stoul(pdf.substr(startxref + 10));
        ASSERT_TRUE(pdf.compare(table, 5, "xref\n") == 0);
        std::size_t line = pdf.find('\n', pdf.find('\n', table) + 1) + 1;  // past "xref" and "0 N"
        const std::size_t objects = std::stoul(pdf.substr(pdf.find(' ', table) + 1));
        for (std::size_t number = 1; number < objects; ++number) {
            std::string entry = pdf.substr(line + number * 20, 20);
            ASSERT_EQ(entry.size(), 20u);
            EXPECT_EQ(entry.substr(10), " 00000 n \n");
            std::size_t offset = std::stoul(entry.substr(0, 10));
            EXPECT_EQ(pdf.compare(offset, std::to_string(number).size() + 6, std::to_string(number) + " 0 obj"), 0);
        }
    }
}

TEST(PdfExport, BadPagesAndMetadataFailWithATextAndAnAnswer) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::string invalid_size = cairo_status_to_string(CAIRO_STATUS_INVALID_SIZE);
    const std::string invalid_string = cairo_status_to_string(CAIRO_STATUS_INVALID_STRING);
    struct Case {
        const char* name;
        std::vector<PdfPage> pages;
        PdfMetadata metadata;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"zero width", {{{}, 0, 100}}, {}, invalid_size},
        {"negative height", {{{}, 100, 100}, {{}, 100, -1}}, {}, invalid_size},
        {"NaN width", {{{}, nan, 100}}, {}, invalid_size},
        {"infinite height", {{{}, 100, inf}}, {}, invalid_size},
        {"title not UTF-8, no pages", {}, {"bad \xFF title", std::nullopt}, invalid_string},
        {"author not UTF-8, one page", {{{}, 100, 100}}, {std::nullopt, "\xC3("}, invalid_string},
    };
    qel_test::on_fresh_thread([&] {
        std::vector<PdfAnswer>& answers = record_pdf_answers();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PdfOutcome outcome = export_pdf(5, c.pages, c.metadata);
            ASSERT_FALSE(outcome.has_value());
            EXPECT_EQ(outcome.error(), c.error);
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0].key, 5u);
            EXPECT_EQ(answers[0].answer, BytesAnswer(std::unexpected(qel_core::image::ImageError::WriteFailed)));
            answers.clear();
        }
    });
}

TEST(PdfExport, TheTreeFormTakesADocumentAndRefusesOtherBoxes) {
    qel_test::on_fresh_thread([] {
        std::vector<PdfAnswer>& answers = record_pdf_answers();
        export_boxed_pdf(PdfDocument{{{square({0, 0, 1, 1}), 50, 60}}, {}}, 31);
        export_boxed_pdf(std::vector<int>{1, 2}, 32);
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[0].key, 31u);
        ASSERT_TRUE(answers[0].answer.has_value());
        EXPECT_EQ(media_boxes(text_of(*answers[0].answer)), (std::vector<std::pair<double, double>>{{50, 60}}));
        EXPECT_EQ(answers[1].key, 32u);
        EXPECT_EQ(answers[1].answer, BytesAnswer(std::unexpected(qel_core::image::ImageError::WriteFailed)));
    });
}

}  // namespace
}  // namespace qel_toolkit_gtk
