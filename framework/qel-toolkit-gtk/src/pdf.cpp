#include "qel_toolkit_gtk/pdf.hpp"

#include <cairo-pdf.h>
#include <glib.h>

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "qel/cairo_handles.hpp"
#include "qel/gobject_ref.hpp"
#include "qel/log.hpp"
#include "qel_core/environment/image.hpp"
#include "qel_core/tree/node_id.hpp"
#include "qel_spec/lower.hpp"
#include "qel_toolkit_gtk/events.hpp"
#include "qel_raster/replay.hpp"

namespace qel_toolkit_gtk {

namespace {

constexpr const char* kPdfLogTarget = "qel_toolkit_gtk::pdf";
// Shadows are blurred on an image; at four device pixels per point they stay smooth when printed.
constexpr double kPdfShadowScale = 4;

std::string pdf_cairo_text(cairo_status_t status) { return cairo_status_to_string(status); }

// The growing buffer cairo writes the document into. Once the bytes are taken, or while a write is
// under way, further writes are refused with cairo's write error.
struct PdfStream {
    std::optional<std::vector<std::uint8_t>> buffer{std::in_place};
    bool writing = false;

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) noexcept {
        auto* stream = static_cast<PdfStream*>(closure);
        if (!stream->buffer || stream->writing) return CAIRO_STATUS_WRITE_ERROR;
        stream->writing = true;
        cairo_status_t status = CAIRO_STATUS_SUCCESS;
        try {
            stream->buffer->insert(stream->buffer->end(), data, data + length);
        } catch (const std::bad_alloc&) {
            status = CAIRO_STATUS_NO_MEMORY;
        } catch (...) {
            status = CAIRO_STATUS_WRITE_ERROR;
        }
        stream->writing = false;
        return status;
    }
};

bool usable_page_size(double width, double height) {
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

// A PDF text string: UTF-16BE behind a byte-order mark, written in hex so no byte needs escaping.
std::optional<std::string> pdf_text_string(const std::string& text) {
    glong units = 0;
    qel::GMemory<gunichar2> utf16(
        g_utf8_to_utf16(text.data(), static_cast<glong>(text.size()), nullptr, &units, nullptr));
    if (!utf16) return std::nullopt;
    std::string out = "<FEFF";
    char hex[5];
    for (glong i = 0; i < units; ++i) {
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(utf16.get()[i]));
        out += hex;
    }
    out += '>';
    return out;
}

// cairo always writes at least one page, so a document without pages is written here: an empty
// page tree, the catalog and, when there is metadata, the information dictionary.
PdfOutcome write_empty_document(const PdfMetadata& metadata) {
    std::string info;
    for (const auto& [key, value] : {std::pair{"/Title ", &metadata.title}, std::pair{"/Author ", &metadata.author}}) {
        if (!*value) continue;
        std::optional<std::string> text = pdf_text_string(**value);
        if (!text) return std::unexpected(pdf_cairo_text(CAIRO_STATUS_INVALID_STRING));
        info += std::string(info.empty() ? "" : "\n   ") + key + *text;
    }

    std::string pdf = "%PDF-1.5\n%\xB5\xED\xAE\xFB\n";
    std::vector<std::size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Pages\n   /Kids [ ]\n   /Count 0\n>>");
    object("<< /Type /Catalog\n   /Pages 1 0 R\n>>");
    if (!info.empty()) object("<< " + info + "\n>>");

    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t offset : offsets) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + "\n   /Root 2 0 R\n";
    if (!info.empty()) pdf += "   /Info 3 0 R\n";
    pdf += ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return std::vector<std::uint8_t>(pdf.begin(), pdf.end());
}

}  // namespace

PdfOutcome write_pdf(const std::vector<PdfPage>& pages, const PdfMetadata& metadata) {
    for (const PdfPage& page : pages) {
        if (!usable_page_size(page.width, page.height))
            return std::unexpected(pdf_cairo_text(CAIRO_STATUS_INVALID_SIZE));
    }
    if (pages.empty()) return write_empty_document(metadata);

    // The stream outlives the surface: destroying an unfinished surface still writes into it.
    PdfStream stream;
    qel::CairoSurface surface(
        cairo_pdf_surface_create_for_stream(&PdfStream::write, &stream, pages.front().width, pages.front().height));
    auto failed = [&]() -> std::optional<std::string> {
        cairo_status_t status = cairo_surface_status(surface.get());
        if (status == CAIRO_STATUS_SUCCESS) return std::nullopt;
        return pdf_cairo_text(status);
    };
    if (auto error = failed()) return std::unexpected(std::move(*error));

    if (metadata.title)
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, metadata.title->c_str());
    if (metadata.author) {
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_AUTHOR, metadata.author->c_str());
    }
    if (auto error = failed()) return std::unexpected(std::move(*error));

    for (const PdfPage& page : pages) {
        cairo_pdf_surface_set_size(surface.get(), page.width, page.height);
        qel::CairoContext cr(cairo_create(surface.get()));
        qel_spec::DrawList list = qel_spec::lower_canvas(page.commands);
        qel_raster::replay_draw_list(cr.get(), list.ops, list.strings, kPdfShadowScale);
        cairo_show_page(cr.get());
        if (cairo_status_t status = cairo_status(cr.get()); status != CAIRO_STATUS_SUCCESS) {
            return std::unexpected(pdf_cairo_text(status));
        }
        if (auto error = failed()) return std::unexpected(std::move(*error));
    }

    cairo_surface_finish(surface.get());
    if (auto error = failed()) return std::unexpected(std::move(*error));
    std::optional<std::vector<std::uint8_t>> bytes = std::exchange(stream.buffer, std::nullopt);
    if (!bytes) return std::unexpected(std::string("the PDF stream was not the buffer it was created with"));
    return std::move(*bytes);
}

PdfOutcome export_pdf(std::uint64_t request_id, const std::vector<PdfPage>& pages, const PdfMetadata& metadata) {
    PdfOutcome outcome = write_pdf(pages, metadata);
    qel_core::image::BytesAnswer answer = std::unexpected(qel_core::image::ImageError::WriteFailed);
    if (outcome) {
        answer = *outcome;
    } else {
        // The core's answer carries only a code; the text is kept where a developer looks.
        QEL_LOG_WARN(kPdfLogTarget, "PDF {} not exported: {}", request_id, outcome.error());
    }
    emit_event(qel_core::kAppTarget, native_event::pdf_exported(request_id, std::move(answer)));
    return outcome;
}

void export_boxed_pdf(const qel_core::AnyValue& pages, std::uint64_t key) {
    if (const auto* document = pages.get_if<PdfDocument>()) {
        (void)export_pdf(key, document->pages, document->metadata);
        return;
    }
    QEL_LOG_WARN(kPdfLogTarget, "PDF {} not exported: the request holds no pages", key);
    emit_event(qel_core::kAppTarget,
               native_event::pdf_exported(
                   key, qel_core::image::BytesAnswer(std::unexpected(qel_core::image::ImageError::WriteFailed))));
}

}  // namespace qel_toolkit_gtk
