#include "qel_script/handoff.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "qel_core/environment/ambient.hpp"
#include "qel_core/diagnostics/conformance.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_script/catalog.hpp"
#include "qel_script/executor.hpp"
#include "qel_script_protocol/ids.hpp"

namespace qel_script {

namespace {

using qel_script_protocol::Op;
using qel_script_protocol::Step;
using Clock = std::chrono::steady_clock;

constexpr double kDefaultStepSecs = 5;
constexpr double kDefaultMainWaitSecs = 30;
// Timeouts beyond a day are taken as a day: the deadline stays representable on the clock.
constexpr double kLongestWaitSecs = 86400;

std::atomic<std::uint32_t> g_sequence{0};

// The one-slot channel between a posted job and the waiting server thread.
struct Slot {
    std::mutex mutex;
    std::condition_variable filled;
    std::optional<Response> reply;
    bool dropped = false;
    std::atomic<bool> abandoned{false};
};

// The job posted to the UI thread. Destroyed without having answered (the poster dropped it), it
// tells the waiter so.
class UiJob {
public:
    UiJob(std::shared_ptr<Slot> slot, Step step, std::uint32_t sequence)
        : slot_(std::move(slot)), step_(std::move(step)), sequence_(sequence) {}
    UiJob(UiJob&&) = default;
    ~UiJob() {
        if (!slot_) return;
        std::lock_guard lock(slot_->mutex);
        if (!slot_->reply) slot_->dropped = true;
        slot_->filled.notify_all();
    }

    void run() {
        // A stalled step is never run late.
        if (slot_->abandoned.load()) return;
        Response reply = qel_core::tree::has_tree() ? run_step(std::move(step_), sequence_)
                                                    : Response::failure("the app is still starting", true);
        std::lock_guard lock(slot_->mutex);
        slot_->reply = std::move(reply);
        slot_->filled.notify_all();
    }

private:
    std::shared_ptr<Slot> slot_;
    Step step_;
    std::uint32_t sequence_;
};

std::optional<double> own_timeout(const Step& step) {
    if (const auto* s = step.as<qel_script_protocol::WaitFor>()) return s->timeout_secs;
    if (const auto* s = step.as<qel_script_protocol::WebEval>()) return s->timeout_secs;
    if (const auto* s = step.as<qel_script_protocol::AssertText>()) return s->timeout_secs;
    if (const auto* s = step.as<qel_script_protocol::Screenshot>()) return s->timeout_secs;
    if (const auto* s = step.as<qel_script_protocol::RunTests>()) return s->timeout_secs;
    return std::nullopt;
}

Clock::duration seconds(double secs) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(secs, kLongestWaitSecs)));
}

// Under automation the app keeps the URLs it asked to open and the texts it announced, so the
// driver's assertions can read them (and a driven run opens no browser).
void keep_side_effect_records() {
    thread_local bool kept = false;
    if (kept) return;
    kept = true;
    qel_core::conformance::set_capture(true);
}

bool element_present(const std::string& id) { return qel_core::tree::find_by_id(id).has_value(); }

}  // namespace

double step_timeout_secs(const Step& step) {
    std::optional<double> own = own_timeout(step);
    if (own && *own > 0) return std::min(*own, kLongestWaitSecs);
    return kDefaultStepSecs;
}

double main_wait_secs() {
    const char* text = std::getenv("QEL_SCRIPT_MAIN_TIMEOUT_SECS");
    if (text == nullptr || *text == '\0') return kDefaultMainWaitSecs;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0) return kDefaultMainWaitSecs;
    return std::min(value, kLongestWaitSecs);
}

std::optional<EvidenceClass> evidence_class(const Step& step) {
    switch (step.op) {
        case Op::ScrollTo:
        case Op::Tap:
        case Op::Key:
        case Op::Drag:
        case Op::Hover:
        case Op::Pan:
        case Op::Pinch:
        case Op::Rotate:
        case Op::Submit:
        case Op::Input:
        case Op::SetValue:
        case Op::Toggle:
        case Op::Select:
        case Op::Reorder:
        case Op::Expand:
        case Op::TreeMove:
        case Op::DeleteRow:
        case Op::SwipeRow:
        case Op::ContextMenu:
        case Op::Menu:
        case Op::Toolbar:
        case Op::Focus:
            return EvidenceClass::Interaction;
        case Op::AssertVisible:
        case Op::AssertText:
        case Op::AssertValue:
        case Op::AssertFrame:
        case Op::AssertDisplayed:
        case Op::AssertNative:
        case Op::AssertFocused:
            return EvidenceClass::Assertion;
        case Op::WaitFor:
            return EvidenceClass::Observed;
        case Op::WebEval: {
            const auto* eval = step.as<qel_script_protocol::WebEval>();
            return eval->contains || eval->text ? EvidenceClass::Assertion : EvidenceClass::Observed;
        }
        case Op::AssertMissing:
        case Op::AssertHidden:
            return EvidenceClass::Negative;
        default:
            return std::nullopt;
    }
}

std::uint32_t next_sequence() { return g_sequence.fetch_add(1); }

Response run_step(Step step, std::uint32_t sequence) {
    keep_side_effect_records();
    std::optional<EvidenceClass> evidence = evidence_class(step);
    std::vector<std::string> targets = qel_script_protocol::ids::step_targets(step);
    bool present = true;
    const auto* tap = step.as<qel_script_protocol::Tap>();
    const auto* select = step.as<qel_script_protocol::Select>();
    const auto* menu = step.as<qel_script_protocol::ContextMenu>();
    if ((tap && tap->if_present) || (select && select->if_present) || (menu && menu->if_present)) {
        present = element_present(tap ? tap->id : select ? select->id : menu->id);
    }

    Response reply = step_executor()->execute(std::move(step), sequence);

    if (present && reply.ok && evidence && !targets.empty()) {
        const CatalogCell& cell = id_catalog();
        if (const auto* catalog = std::get_if<std::shared_ptr<const IdCatalog>>(&cell)) {
            auto found = qel_script_protocol::ids::parse_element_key((*catalog)->families, targets.front());
            if (found) reply.id_evidence = {IdEvidence{(*catalog)->declarations[*found].id, *evidence}};
        }
    }
    reply.fast_animations = qel_core::reduce_motion_now();
    return reply;
}

Response run_on_ui_thread(const Step& step) {
    const std::uint32_t sequence = next_sequence();
    const Clock::time_point deadline = Clock::now() + seconds(step_timeout_secs(step));
    const double wait = std::max(step_timeout_secs(step), main_wait_secs());
    while (true) {
        Response reply;
        if (!qel_reactive::main_poster_installed()) {
            reply = Response::failure("the app is still starting (its UI thread is not running yet)", true);
        } else {
            auto slot = std::make_shared<Slot>();
            auto job = std::make_shared<UiJob>(slot, step, sequence);
            qel_reactive::post_main([job = std::move(job)]() mutable { job->run(); });
            std::unique_lock lock(slot->mutex);
            bool answered = slot->filled.wait_for(lock, seconds(wait), [&] { return slot->reply || slot->dropped; });
            if (!answered || !slot->reply) {
                slot->abandoned.store(true);
                Response stalled = Response::failure(
                    fmt::format("main thread did not respond within {:.0f}s — raise QEL_SCRIPT_MAIN_TIMEOUT_SECS if "
                                "this machine is just slow",
                                wait),
                    false);
                stalled.main_thread_stalled = true;
                return stalled;
            }
            reply = std::move(*slot->reply);
        }
        if (reply.ok || !reply.retryable || Clock::now() > deadline) return reply;
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.retry_fast ? 16 : 100));
    }
}

}  // namespace qel_script
