#include "qel_script/response.hpp"

#include "qel_json/writer.hpp"

namespace qel_script {

std::string_view evidence_class_name(EvidenceClass evidence_class) {
    switch (evidence_class) {
        case EvidenceClass::Interaction:
            return "interaction";
        case EvidenceClass::Assertion:
            return "assertion";
        case EvidenceClass::Observed:
            return "observed";
        case EvidenceClass::Negative:
            return "negative";
    }
    return "interaction";
}

void Response::write_json(std::string& out) const {
    qel_json::Writer writer;
    writer.begin_object();
    if (!id_evidence.empty()) {
        writer.key("id_evidence");
        writer.begin_array();
        for (const IdEvidence& evidence : id_evidence) {
            writer.begin_object();
            writer.key("family");
            writer.string(evidence.family);
            writer.key("class");
            writer.string(evidence_class_name(evidence.evidence_class));
            writer.end_object();
        }
        writer.end_array();
    }
    writer.key("ok");
    writer.boolean(ok);
    if (error) {
        writer.key("error");
        writer.string(*error);
    }
    writer.key("retryable");
    writer.boolean(retryable);
    if (png_base64) {
        writer.key("png_base64");
        writer.string(*png_base64);
    }
    writer.key("screenshot_unsupported");
    writer.boolean(screenshot_unsupported);
    if (capture_revision) {
        writer.key("capture_revision");
        writer.unsigned_integer(*capture_revision);
    }
    if (fast_animations) {
        writer.key("fast_animations");
        writer.boolean(*fast_animations);
    }
    if (data) {
        writer.key("data");
        qel_script_protocol::write_json(writer, *data);
    }
    if (memory_sample) {
        writer.key("memory_sample");
        writer.begin_object();
        writer.key("bytes");
        if (memory_sample->bytes) {
            writer.unsigned_integer(*memory_sample->bytes);
        } else {
            writer.null();
        }
        writer.key("metric");
        writer.string(memory_sample->metric);
        writer.end_object();
    }
    if (main_thread_stalled) {
        writer.key("main_thread_stalled");
        writer.boolean(true);
    }
    writer.end_object();
    // The writer refuses only text that is not UTF-8; a reply is never lost for it.
    out += std::move(writer).finish().value_or(R"({"ok":false})");
}

}  // namespace qel_script
