#pragma once
// Writing pages of canvas draw commands into a PDF document held in memory. Each page has its own
// size in PDF points; the document may carry a title and an author. The core hears of the result
// through one `PdfExported` event at app level.

#include "qel_core/tree/any_value.hpp"
#include "qel_pieces/draw.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace qel_toolkit_gtk {

struct PdfPage {
    qel_pieces::canvas::DrawCommands commands;
    double width = 0;   // points
    double height = 0;  // points
    friend bool operator==(const PdfPage&, const PdfPage&) = default;
};

struct PdfMetadata {
    std::optional<std::string> title;
    std::optional<std::string> author;
    friend bool operator==(const PdfMetadata&, const PdfMetadata&) = default;
};

// What the tree's export operation carries in its box.
struct PdfDocument {
    std::vector<PdfPage> pages;
    PdfMetadata metadata;
    friend bool operator==(const PdfDocument&, const PdfDocument&) = default;
};

// The document bytes, or why there are none (cairo's status text or the stream text).
using PdfOutcome = std::expected<std::vector<std::uint8_t>, std::string>;

// Renders the pages in order (shadows rasterised at four times the page resolution) into one
// document. Pages whose size is not a positive finite number of points fail the export. No pages
// give a document without pages.
PdfOutcome write_pdf(const std::vector<PdfPage>& pages, const PdfMetadata& metadata);

// `write_pdf`, answered for `request_id`; the outcome is returned as well.
PdfOutcome export_pdf(std::uint64_t request_id, const std::vector<PdfPage>& pages, const PdfMetadata& metadata);

// The tree's form of the call: `pages` boxes a `PdfDocument`; any other box is answered with a
// failure.
void export_boxed_pdf(const qel_core::AnyValue& pages, std::uint64_t key);

}  // namespace qel_toolkit_gtk
