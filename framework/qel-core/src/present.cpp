#include "qel_core/present/present.hpp"

#include <cstdlib>
#include <cstring>
#include <map>
#include <type_traits>
#include <utility>

#include "qel/panic.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_core/tree/ops.hpp"

namespace qel_core::present {

namespace {

struct PendingPresentation {
    PresentationSpec spec;
    std::shared_ptr<ResponseSlot> slot;
    bool shown_natively = false;
};

void route_answer(std::uint64_t /*target*/, NativeEvent event) {
    const event::Keyed* keyed = event.as<event::Keyed>();
    if (keyed == nullptr) return;
    // Whatever else a backend might send closes the question rather than leaving its task waiting.
    const Response* response = keyed->result.get_if<Response>();
    resolve(keyed->key, response != nullptr ? *response : Response::dismissed());
}

struct PresentationsPart {
    PresentationsPart() { tree::set_app_event_route(EventKind::Presentation, route_answer); }

    // Ordered by id, so the last entry is the presentation shown last.
    qel::BorrowCell<std::map<std::uint64_t, PendingPresentation>> pending{
        "qel: pending presentations already borrowed"};
    std::uint64_t next_presentation_id = 1;
    DialogMode mode = DialogMode::Undecided;
};

PresentationsPart& part() { return tree::TreeState::get().part<PresentationsPart>(); }

std::optional<Response> take_response(ResponseSlot& slot) {
    return std::exchange(*slot.response.borrow_mut(), std::nullopt);
}

std::optional<PendingPresentation> remove_pending(PresentationsPart& presentations, std::uint64_t id) {
    auto pending = presentations.pending.borrow_mut();
    auto found = pending->find(id);
    if (found == pending->end()) return std::nullopt;
    PendingPresentation entry = std::move(found->second);
    pending->erase(found);
    return entry;
}

}  // namespace

PresentationKind PresentationSpec::kind() const {
    return std::visit(
        [](const auto& value) {
            using Form = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Form, Alert>) return PresentationKind::Alert;
            if constexpr (std::is_same_v<Form, Prompt>) return PresentationKind::Prompt;
            if constexpr (std::is_same_v<Form, OpenFiles>) return PresentationKind::OpenFiles;
            if constexpr (std::is_same_v<Form, ChooseFolder>) return PresentationKind::ChooseFolder;
            if constexpr (std::is_same_v<Form, SaveFile>) return PresentationKind::SaveFile;
        },
        form);
}

const std::string& PresentationSpec::title() const {
    return std::visit([](const auto& value) -> const std::string& { return value.title; }, form);
}

std::optional<std::uint64_t> Response::chosen_button() const {
    if (tag != ResponseTag::Button) return std::nullopt;
    if (const auto* index = std::get_if<std::uint64_t>(&payload)) return *index;
    return std::nullopt;
}

const std::string* Response::entered_text() const {
    return tag == ResponseTag::Text ? std::get_if<std::string>(&payload) : nullptr;
}

const std::vector<std::string>* Response::chosen_paths() const {
    return tag == ResponseTag::Paths ? std::get_if<std::vector<std::string>>(&payload) : nullptr;
}

PresentationState::PresentationState(PresentationSpec spec, std::uint64_t id)
    : spec_(std::move(spec)), slot_(std::make_shared<ResponseSlot>()), id_(id) {}

PresentationState::PresentationState(PresentationState&& other) noexcept
    : spec_(std::move(other.spec_)),
      slot_(std::move(other.slot_)),
      id_(std::exchange(other.id_, 0)),
      shown_(std::exchange(other.shown_, false)) {}

PresentationState::~PresentationState() {
    if (!shown_) return;
    tree::TreeState* state = tree::TreeState::try_get();
    if (state == nullptr) return;
    // Only a presentation still waiting for its answer has an entry; one answered already has
    // none, and its dialog is closed.
    std::optional<PendingPresentation> entry = remove_pending(state->part<PresentationsPart>(), id_);
    if (!entry || !entry->shown_natively) return;
    std::uint64_t id = id_;
    // The task may be cancelled from inside a tree call; the dialog is closed once it returns.
    tree::defer([id] {
        if (tree::has_tree()) tree::dismiss_alert(id);
    });
}

std::optional<Response> PresentationState::poll(const TaskWaker& waker) {
    if (std::optional<Response> answer = take_response(*slot_)) return answer;
    if (!shown_) {
        shown_ = true;
        if (!spec_) qel::panic("present spec");
        PresentationSpec spec = *std::exchange(spec_, std::nullopt);
        const bool native = dialog_mode() == DialogMode::Native;
        std::optional<PendingPresentation> replaced;
        {
            auto pending = part().pending.borrow_mut();
            auto [slot, inserted] = pending->try_emplace(id_);
            if (!inserted) replaced = std::move(slot->second);
            slot->second = PendingPresentation{spec, slot_, native};
        }
        replaced.reset();
        if (native) {
            tree::present_alert(id_, AnyValue(std::move(spec)));
            // A backend may answer during the call: nobody would wake the task for it, since
            // the waker is stored only below.
            if (std::optional<Response> answer = take_response(*slot_)) return answer;
        }
    }
    *slot_->waker.borrow_mut() = waker;
    return std::nullopt;
}

PresentationState begin(PresentationSpec spec) {
    PresentationsPart& presentations = part();
    return PresentationState(std::move(spec), presentations.next_presentation_id++);
}

std::optional<Response> show_spec(PresentationState& state, const TaskWaker& waker) { return state.poll(waker); }

void resolve(std::uint64_t id, Response response) {
    std::optional<PendingPresentation> entry = remove_pending(part(), id);
    if (!entry) return;
    *entry->slot->response.borrow_mut() = std::move(response);
    std::optional<TaskWaker> waker = std::exchange(*entry->slot->waker.borrow_mut(), std::nullopt);
    if (waker) waker->wake();
}

std::optional<std::pair<std::uint64_t, PresentationSpec>> pending() {
    auto pending = part().pending.borrow_mut();
    if (pending->empty()) return std::nullopt;
    const auto& [id, entry] = *pending->rbegin();
    return std::make_pair(id, entry.spec);
}

bool respond(std::uint64_t id, Response response) {
    bool native = false;
    {
        auto pending = part().pending.borrow_mut();
        auto found = pending->find(id);
        if (found == pending->end()) return false;
        native = found->second.shown_natively;
    }
    resolve(id, std::move(response));
    if (native) tree::dismiss_alert(id);
    return true;
}

DialogMode dialog_mode() {
    PresentationsPart& presentations = part();
    if (presentations.mode != DialogMode::Undecided) return presentations.mode;
    const char* value = std::getenv("QEL_TEST_DIALOGS");
    presentations.mode =
        value != nullptr && std::strcmp(value, "scripted") == 0 ? DialogMode::Scripted : DialogMode::Native;
    return presentations.mode;
}

std::expected<void, std::string> set_dialog_mode(DialogMode mode) {
    DialogMode current = dialog_mode();
    PresentationsPart& presentations = part();
    if (mode != current && !presentations.pending.borrow_mut()->empty()) {
        return std::unexpected(std::string("answer pending dialogs with respond before changing dialog_mode"));
    }
    presentations.mode = mode;
    return {};
}

}  // namespace qel_core::present
