#pragma once
// The shared state of one logical exchange, which may span several transport attempts
// (redirects, authentication retries). Transport events, hook answers, timers and the caller's
// polls all meet under its one mutex; whoever holds the mutex only collects follow-up actions,
// which run in order after it is released, so no waker, hook, observer or transport call ever
// runs with the exchange locked.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "qel_async/timers.hpp"
#include "qel_part_http/auth.hpp"
#include "qel_part_http/client.hpp"
#include "qel_part_http/url.hpp"

namespace qel_part_http {

using Actions = std::vector<std::move_only_function<void()>>;
void run_actions(Actions& actions);

// What the head channel carries: the head without its body stream, which the transfer attaches
// when it hands the head out.
struct HeadData {
    std::uint16_t status = 0;
    Headers headers;
    std::string url;
    std::optional<std::uint64_t> content_length;
};

struct Transfer::Channel {
    std::mutex mutex;
    std::optional<std::expected<HeadData, Error>> value;
    Waker waker;
    bool closed = false;

    // Stores the value (or only closes, with none), then wakes the waiter.
    void complete(std::optional<std::expected<HeadData, Error>> outcome);
};

class Exchange : public std::enable_shared_from_this<Exchange> {
public:
    Exchange(std::shared_ptr<const ClientSnapshot> client, Request request,
             std::shared_ptr<Transfer::Channel> head_sink);

    static void begin_attempt(const std::shared_ptr<Exchange>& self);
    void run_exchange(std::uint64_t generation, HttpEvent event);
    void on_hook_answer(std::uint64_t call_id, std::optional<HookAnswer> answer);
    void fail(Error error);
    void finish();
    void cancel();
    std::optional<BodyStream::Chunk> poll_chunk(const Waker& waker);
    std::optional<Metrics> metrics() const;
    // Keeps the process timer of the overall deadline, or cancels it when the exchange is over.
    void keep_deadline_timer(qel_async::TimerId id);

private:
    struct Ended {};
    using Terminal = std::variant<std::monostate, Ended, Error>;

    enum class HookKind : std::uint8_t { Redirect, Authentication, TransportCredential, ServerTrust };
    struct HookCall {
        std::uint64_t id = 0;
        HookKind kind = HookKind::Redirect;
        std::optional<Request> redirected;
        std::optional<HeadData> head;
        std::optional<Challenge> challenge;
        std::optional<ChallengeInfo> info;
        std::optional<Url> url;
        std::uint64_t challenge_id = 0;
        std::optional<qel_async::TimerId> timer;
    };
    using Queued = std::variant<std::pair<std::uint64_t, ChallengeAnswer>, std::uint32_t>;

    void handle_head(HttpEvent::Head head, Actions& actions);
    // Answers whether the 401/407 was taken care of (retried, asked about, or ended).
    bool handle_auth(const HeadData& head, const Url& url, Actions& actions);
    void digest_authorization(const Challenge& challenge, const ChallengeInfo& info, const Url& url,
                              const HookAnswer& credential, const HeadData& head, Actions& actions);
    void handle_challenge(const ChallengeEvent& challenge, Actions& actions);
    void ask_trust(const ChallengeEvent& challenge, Actions& actions);
    void deliver_head(HeadData head, Actions& actions);
    void end_with_error(Error error, Actions& actions);
    void restart(Request request, Actions& actions);
    void flow_control(Actions& actions);
    void cancel_attempt(Actions& actions);
    void release_outside_work(Actions& actions);
    void send_answer(std::uint64_t challenge_id, ChallengeAnswer answer, Actions& actions);
    void wake_reader(Actions& actions);
    bool redirect_or_auth_call_pending() const;
    // Records the call and queues the action that arms its timer and calls the hook.
    void call_hook(HookCall call, std::function<void(Responder)> invoke, Actions& actions);
    void await_hook(std::uint64_t call_id);

    mutable std::mutex mutex_;
    std::shared_ptr<const ClientSnapshot> client_;
    std::optional<qel_async::TimerId> deadline_timer_;
    std::optional<Metrics> metrics_;
    Request request_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<HttpHandle> transport_handle_;
    std::vector<Queued> queued_answers_;
    std::deque<Bytes> chunks_;
    Terminal terminal_;
    bool body_closed_ = false;
    std::uint32_t credit_ = 0;
    Waker reader_waker_;
    std::vector<HookCall> hook_calls_;
    std::uint64_t next_hook_call_id_ = 0;
    std::uint32_t redirects_ = 0;
    std::uint32_t auth_attempts_ = 0;
    bool declined_ = false;
    std::optional<CredentialEntry> pending_credentials_;
    std::uint64_t received_ = 0;
    std::shared_ptr<Transfer::Channel> head_sink_;
    std::uint8_t phase_ = 0;
    bool transport_done_ = false;
};

}  // namespace qel_part_http
