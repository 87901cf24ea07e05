#include "exchange.hpp"

#include <algorithm>
#include <atomic>
#include <exception>

#include "qel/log.hpp"
#include "qel_part_http/prepare.hpp"

namespace qel_part_http {

namespace {

constexpr std::string_view kLogTarget = "qel_part_http::client";

bool is_auth_status(std::uint16_t status) { return status == 401 || status == 407; }

bool is_redirect_status(std::uint16_t status) {
    if (status < 301 || status - 301 > 7) return false;
    return ((0xC7u >> (status - 301)) & 1u) != 0;
}

std::string host_without_brackets(const Url& url) {
    const std::string& host = url.host();
    if (host.size() >= 2 && host.front() == '[') return host.substr(1, host.size() - 2);
    return host;
}

// Whether a host pattern ("*.example.org" or an exact host) covers `host`.
bool pin_pattern_matches(std::string_view pattern, std::string_view host) {
    if (pattern.starts_with("*.")) {
        std::string_view rest = pattern.substr(2);
        return host.size() > rest.size() && host.ends_with(rest) && host[host.size() - rest.size() - 1] == '.';
    }
    return pattern == host;
}

}  // namespace

void run_actions(Actions& actions) {
    for (auto& action : actions) action();
    actions.clear();
}

void Transfer::Channel::complete(std::optional<std::expected<HeadData, Error>> outcome) {
    Waker waiting;
    {
        std::lock_guard lock(mutex);
        if (closed) return;
        value = std::move(outcome);
        closed = true;
        waiting = std::exchange(waker, nullptr);
    }
    if (waiting) waiting();
}

Exchange::Exchange(std::shared_ptr<const ClientSnapshot> client, Request request,
                   std::shared_ptr<Transfer::Channel> head_sink)
    : client_(std::move(client)), request_(std::move(request)), head_sink_(std::move(head_sink)) {}

void Exchange::begin_attempt(const std::shared_ptr<Exchange>& self) {
    std::optional<Request> copy;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(self->mutex_);
        if (self->phase_ == 2) return;
        copy = self->request_;
        generation = self->generation_;
    }
    auto wire = prepare_request(*self->client_, *copy, false);
    if (!wire) {
        self->fail(wire.error());
        return;
    }
    auto sink = std::make_shared<const std::function<void(HttpEvent)>>(
        [self, generation](HttpEvent event) { self->run_exchange(generation, std::move(event)); });
    std::shared_ptr<HttpHandle> handle = self->client_->transport->start_http(std::move(*wire), std::move(sink));

    Actions actions;
    {
        std::lock_guard lock(self->mutex_);
        if (self->generation_ == generation && !self->transport_done_ && self->phase_ != 2) {
            self->transport_handle_ = handle;
            for (Queued& queued : self->queued_answers_) {
                if (auto* answer = std::get_if<std::pair<std::uint64_t, ChallengeAnswer>>(&queued)) {
                    actions.push_back([handle, id = answer->first, reply = std::move(answer->second)]() mutable {
                        handle->answer(id, std::move(reply));
                    });
                } else {
                    actions.push_back([handle, count = std::get<std::uint32_t>(queued)] { handle->grant(count); });
                }
            }
            self->queued_answers_.clear();
        } else if (handle) {
            actions.push_back([handle] { handle->cancel(); });
        }
    }
    run_actions(actions);
}

void Exchange::run_exchange(std::uint64_t generation, HttpEvent event) {
    Actions actions;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || phase_ == 2) return;
        std::visit(
            [&](auto& payload) {
                using T = std::decay_t<decltype(payload)>;
                if constexpr (std::is_same_v<T, HttpEvent::Head>) {
                    handle_head(std::move(payload), actions);
                } else if constexpr (std::is_same_v<T, HttpEvent::Body>) {
                    if (phase_ != 1 && !redirect_or_auth_call_pending()) return;
                    received_ += payload.bytes.size();
                    if (credit_ > 0) credit_ -= 1;
                    chunks_.push_back(std::move(payload.bytes));
                    wake_reader(actions);
                } else if constexpr (std::is_same_v<T, HttpEvent::UploadProgress>) {
                    if (request_.observer) {
                        actions.push_back([observer = request_.observer, total = payload.total, sent = payload.sent] {
                            observer->upload_progress(total, sent);
                        });
                    }
                } else if constexpr (std::is_same_v<T, ChallengeEvent>) {
                    handle_challenge(payload, actions);
                } else if constexpr (std::is_same_v<T, HttpEvent::Metrics>) {
                    metrics_ = std::move(payload.metrics);
                    metrics_->redirects = redirects_;
                } else if constexpr (std::is_same_v<T, HttpEvent::End>) {
                    transport_done_ = true;
                    transport_handle_.reset();
                    if (phase_ == 1) {
                        if (std::holds_alternative<std::monostate>(terminal_) && !body_closed_) terminal_ = Ended{};
                        wake_reader(actions);
                    } else if (!redirect_or_auth_call_pending()) {
                        end_with_error(Error::io("the exchange ended without a response"), actions);
                    }
                } else {
                    transport_done_ = true;
                    transport_handle_.reset();
                    end_with_error(std::move(payload.error), actions);
                }
            },
            event.value);
    }
    run_actions(actions);
}

void Exchange::handle_head(HttpEvent::Head event, Actions& actions) {
    HeadData head{event.status, std::move(event.headers), std::move(event.url), event.content_length};
    std::optional<Url> url = Url::parse(head.url);
    if (!url) url = Url::parse(trim(request_.url));

    if (client_->jar && url) {
        bool stored = false;
        auto now = std::chrono::system_clock::now();
        std::size_t seen = 0;
        for (const Header& header : head.headers) {
            if (!ascii_iequals(header.first, "set-cookie")) continue;
            if (++seen > kMaxSetCookiesPerResponse) break;
            if (std::optional<Cookie> cookie = store_set_cookie(*url, header.second, now)) {
                client_->jar->store(std::move(*cookie), now);
                stored = true;
            }
        }
        client_->jar->remove_expired(now);
        if (stored) actions.push_back([jar = client_->jar] { jar->save(); });
    }

    bool skip_auth = false;
    const RedirectPolicy& policy = client_->redirect_policy;
    if (client_->capabilities.surfaces_redirects() && is_redirect_status(head.status) && policy.follow_max && url &&
        !head.headers.empty()) {
        const std::string* location = find_header(head.headers, "location");
        std::optional<Url> target = location ? Url::parse(*location, &*url) : std::nullopt;
        if (target && (target->scheme() == "http" || target->scheme() == "https")) {
            // Following it would send the rest of the exchange in clear text.
            if (url->scheme() == "https" && target->scheme() == "http") {
                end_with_error(Error::io("refused a redirect from https to http"), actions);
                return;
            }
            if (redirects_ >= *policy.follow_max) {
                end_with_error(Error::too_many_redirects(), actions);
                return;
            }
            Request next = redirect_request(request_, head.status, *url, *target);
            if (!client_->redirect_hook) {
                redirects_ += 1;
                restart(std::move(next), actions);
                return;
            }
            RedirectInfo info{url->serialize(), target->serialize(), std::string(method_text(next.method)), head.status,
                              redirects_};
            HookCall call;
            call.kind = HookKind::Redirect;
            call.redirected = std::move(next);
            call.head = std::move(head);
            call_hook(
                std::move(call),
                [hook = client_->redirect_hook, info](Responder responder) { (*hook)(info, std::move(responder)); },
                actions);
            return;
        }
        skip_auth = true;
    }

    if (!skip_auth && is_auth_status(head.status) && !declined_ && auth_attempts_ <= 2 && url) {
        if (handle_auth(head, *url, actions)) return;
    }

    if (std::optional<CredentialEntry> pending = std::exchange(pending_credentials_, std::nullopt)) {
        if (!is_auth_status(head.status)) client_->credentials->put(std::move(*pending));
    }
    deliver_head(std::move(head), actions);
}

bool Exchange::handle_auth(const HeadData& head, const Url& url, Actions& actions) {
    const bool proxy = head.status == 407;
    std::vector<Challenge> challenges;
    for (const Header& header : head.headers) {
        if (ascii_iequals(header.first, proxy ? "proxy-authenticate" : "www-authenticate")) {
            parse_challenges(header.second, challenges);
        }
    }
    const Challenge* chosen = nullptr;
    for (const Challenge& challenge : challenges) {
        if (client_->capabilities.handles_standard_auth() && challenge.scheme.kind != AuthScheme::Kind::Bearer &&
            challenge.scheme.kind != AuthScheme::Kind::Other) {
            continue;
        }
        if (chosen == nullptr || scheme_rank(challenge.scheme) >= scheme_rank(chosen->scheme)) chosen = &challenge;
    }
    if (chosen == nullptr) return false;

    ChallengeInfo info;
    info.url = url.serialize();
    info.host = host_without_brackets(url);
    info.port = url.port() ? *url.port() : default_port(url.scheme()).value_or(0);
    if (const std::string* realm = chosen->param("realm")) info.realm = *realm;
    info.scheme = chosen->scheme;
    info.proxy = proxy;
    info.previous_failures = auth_attempts_;

    if (auth_attempts_ == 0) {
        if (std::optional<HookAnswer> stored = client_->credentials->find(url.origin(), info.realm)) {
            digest_authorization(*chosen, info, url, *stored, head, actions);
            return true;
        }
    }
    if (client_->challenge_hook) {
        HookCall call;
        call.kind = HookKind::Authentication;
        call.challenge = *chosen;
        call.info = info;
        call.url = url;
        call.head = head;
        call_hook(
            std::move(call),
            [hook = client_->challenge_hook, info](Responder responder) { (*hook)(info, std::move(responder)); },
            actions);
        return true;
    }
    return false;
}

void Exchange::digest_authorization(const Challenge& challenge, const ChallengeInfo& info, const Url& url,
                                    const HookAnswer& credential, const HeadData& head, Actions& actions) {
    std::optional<std::string> value;
    if (std::holds_alternative<HookAnswer::Cancel>(credential.value)) {
        end_with_error(Error::cancelled(), actions);
        return;
    }
    if (const auto* token = std::get_if<HookAnswer::Token>(&credential.value)) {
        if (!header_safe(token->token)) {
            end_with_error(Error::io("refused a credential holding CR, LF or NUL"), actions);
            return;
        }
        value = "Bearer " + token->token;
    } else if (const auto* pair = std::get_if<HookAnswer::Credentials>(&credential.value)) {
        if (!header_safe(pair->user) || !header_safe(pair->password)) {
            end_with_error(Error::io("refused a credential holding CR, LF or NUL"), actions);
            return;
        }
        if (challenge.scheme.kind == AuthScheme::Kind::Digest) {
            std::string uri = url.path();
            if (url.query()) uri += "?" + *url.query();
            value =
                digest_value(challenge, pair->user, pair->password, method_text(request_.method), uri, next_cnonce());
        } else {
            value = basic_credentials(pair->user, pair->password);
        }
    }
    if (value && !header_safe(*value)) {
        end_with_error(Error::io("refused an authorization value holding CR, LF or NUL"), actions);
        return;
    }
    if (!value) {
        deliver_head(head, actions);
        return;
    }
    const std::string_view target = head.status == 407 ? "Proxy-Authorization" : "Authorization";
    Request next = request_;
    std::erase_if(next.headers, [&](const Header& header) { return ascii_iequals(header.first, target); });
    next.headers.emplace_back(std::string(target), std::move(*value));
    auth_attempts_ += 1;
    pending_credentials_ = CredentialEntry{url.origin(), info.realm, credential};
    restart(std::move(next), actions);
}

void Exchange::handle_challenge(const ChallengeEvent& challenge, Actions& actions) {
    if (challenge.kind == ChallengeKind::Credential) {
        if (client_->challenge_hook && challenge.method != ChallengeEvent::Method::Other) {
            ChallengeInfo info;
            info.url = request_.url;
            info.host = challenge.host;
            info.port = challenge.port;
            info.realm = challenge.realm;
            info.scheme = challenge.method == ChallengeEvent::Method::Digest ? AuthScheme{AuthScheme::Kind::Digest, {}}
                                                                             : AuthScheme{AuthScheme::Kind::Basic, {}};
            info.proxy = challenge.proxy;
            info.previous_failures = auth_attempts_;
            HookCall call;
            call.kind = HookKind::TransportCredential;
            call.challenge_id = challenge.id;
            call_hook(
                std::move(call),
                [hook = client_->challenge_hook, info](Responder responder) { (*hook)(info, std::move(responder)); },
                actions);
            return;
        }
        declined_ = true;
        send_answer(challenge.id, ChallengeAnswer{ChallengeAnswer::Default{}}, actions);
        return;
    }

    const std::string host = ascii_lower(challenge.host);
    std::vector<const CertificatePin*> collected;
    for (const CertificatePin& pin : client_->pins) {
        if (!pin_pattern_matches(pin.host_pattern, host)) continue;
        collected.push_back(&pin);
        if (!pin.digest) break;
    }
    if (collected.empty()) {
        ask_trust(challenge, actions);
        return;
    }
    std::vector<std::array<std::uint8_t, 32>> digests;
    for (const Bytes& certificate : challenge.certificates) {
        if (auto digest = spki_pin(certificate)) digests.push_back(*digest);
    }
    bool matched = std::ranges::any_of(collected, [&](const CertificatePin* pin) {
        return pin->digest && pin->digest->enforced && std::ranges::find(digests, pin->digest->sha256) != digests.end();
    });
    if (!matched) {
        send_answer(challenge.id, ChallengeAnswer{ChallengeAnswer::Distrust{}}, actions);
    } else if (challenge.accepted) {
        send_answer(challenge.id, ChallengeAnswer{ChallengeAnswer::Trust{}}, actions);
    } else {
        ask_trust(challenge, actions);
    }
}

void Exchange::ask_trust(const ChallengeEvent& challenge, Actions& actions) {
    if (!client_->trust_hook) {
        send_answer(challenge.id, ChallengeAnswer{ChallengeAnswer::Default{}}, actions);
        return;
    }
    ServerTrustInfo info{challenge.host, challenge.certificates, challenge.accepted};
    HookCall call;
    call.kind = HookKind::ServerTrust;
    call.challenge_id = challenge.id;
    call_hook(
        std::move(call),
        [hook = client_->trust_hook, info](Responder responder) { (*hook)(info, std::move(responder)); }, actions);
}

void Exchange::on_hook_answer(std::uint64_t call_id, std::optional<HookAnswer> answer) {
    Actions actions;
    {
        std::lock_guard lock(mutex_);
        if (phase_ == 2) return;
        auto found = std::ranges::find_if(hook_calls_, [&](const HookCall& call) { return call.id == call_id; });
        if (found == hook_calls_.end()) return;
        HookCall call = std::move(*found);
        hook_calls_.erase(found);
        if (call.timer) actions.push_back([id = *call.timer] { qel_async::cancel(id); });
        const HookAnswer reply = answer.value_or(HookAnswer{HookAnswer::Default{}});
        const auto& value = reply.value;
        switch (call.kind) {
            case HookKind::Redirect:
                if (std::holds_alternative<HookAnswer::UseResponse>(value)) {
                    deliver_head(std::move(*call.head), actions);
                } else if (std::holds_alternative<HookAnswer::Cancel>(value)) {
                    end_with_error(Error::cancelled(), actions);
                } else {
                    redirects_ += 1;
                    restart(std::move(*call.redirected), actions);
                }
                break;
            case HookKind::Authentication:
                if (std::holds_alternative<HookAnswer::Credentials>(value) ||
                    std::holds_alternative<HookAnswer::Token>(value) ||
                    std::holds_alternative<HookAnswer::Cancel>(value)) {
                    digest_authorization(*call.challenge, *call.info, *call.url, reply, *call.head, actions);
                } else {
                    deliver_head(std::move(*call.head), actions);
                }
                break;
            case HookKind::TransportCredential:
                if (const auto* pair = std::get_if<HookAnswer::Credentials>(&value)) {
                    send_answer(call.challenge_id,
                                ChallengeAnswer{ChallengeAnswer::Credentials{pair->user, pair->password}}, actions);
                } else if (std::holds_alternative<HookAnswer::Cancel>(value)) {
                    send_answer(call.challenge_id, ChallengeAnswer{ChallengeAnswer::Cancel{}}, actions);
                } else {
                    declined_ = true;
                    send_answer(call.challenge_id, ChallengeAnswer{ChallengeAnswer::Default{}}, actions);
                }
                break;
            case HookKind::ServerTrust:
                if (std::holds_alternative<HookAnswer::Trust>(value)) {
                    send_answer(call.challenge_id, ChallengeAnswer{ChallengeAnswer::Trust{}}, actions);
                } else if (std::holds_alternative<HookAnswer::Cancel>(value) ||
                           std::holds_alternative<HookAnswer::Distrust>(value)) {
                    send_answer(call.challenge_id, ChallengeAnswer{ChallengeAnswer::Distrust{}}, actions);
                } else {
                    send_answer(call.challenge_id, ChallengeAnswer{ChallengeAnswer::Default{}}, actions);
                }
                break;
        }
    }
    run_actions(actions);
}

void Exchange::call_hook(HookCall call, std::function<void(Responder)> invoke, Actions& actions) {
    call.id = next_hook_call_id_++;
    std::uint64_t id = call.id;
    hook_calls_.push_back(std::move(call));
    std::weak_ptr<Exchange> weak = weak_from_this();
    actions.push_back([weak, id, invoke = std::move(invoke)] {
        if (auto self = weak.lock()) self->await_hook(id);
        auto answered = std::make_shared<std::atomic<bool>>(false);
        Responder responder = [weak, id, answered](std::optional<HookAnswer> answer) {
            if (answered->exchange(true)) return;
            if (auto self = weak.lock()) self->on_hook_answer(id, std::move(answer));
        };
        try {
            invoke(responder);
        } catch (const std::exception& error) {
            QEL_LOG_ERROR(kLogTarget, "HTTP hook failed: {}", error.what());
            responder(std::nullopt);
        } catch (...) {
            QEL_LOG_ERROR(kLogTarget, "HTTP hook failed");
            responder(std::nullopt);
        }
    });
}

void Exchange::await_hook(std::uint64_t call_id) {
    std::weak_ptr<Exchange> weak = weak_from_this();
    qel_async::TimerId timer = qel_async::register_timer_callback(client_->hook_timeout, [weak, call_id] {
        if (auto self = weak.lock()) self->on_hook_answer(call_id, std::nullopt);
    });
    bool pending = false;
    {
        std::lock_guard lock(mutex_);
        auto found = std::ranges::find_if(hook_calls_, [&](const HookCall& call) { return call.id == call_id; });
        if (found != hook_calls_.end()) {
            found->timer = timer;
            pending = true;
        }
    }
    if (!pending) qel_async::cancel(timer);
}

void Exchange::send_answer(std::uint64_t challenge_id, ChallengeAnswer answer, Actions& actions) {
    if (transport_handle_) {
        actions.push_back([handle = transport_handle_, challenge_id, answer = std::move(answer)]() mutable {
            handle->answer(challenge_id, std::move(answer));
        });
    } else if (!transport_done_) {
        queued_answers_.emplace_back(std::pair<std::uint64_t, ChallengeAnswer>(challenge_id, std::move(answer)));
    }
}

void Exchange::deliver_head(HeadData head, Actions& actions) {
    phase_ = 1;
    if (auto sink = std::exchange(head_sink_, nullptr)) {
        actions.push_back([sink, head = std::move(head)]() mutable {
            sink->complete(std::expected<HeadData, Error>(std::move(head)));
        });
    }
    flow_control(actions);
    if (transport_done_) {
        if (std::holds_alternative<std::monostate>(terminal_) && !body_closed_) terminal_ = Ended{};
        wake_reader(actions);
    }
}

void Exchange::flow_control(Actions& actions) {
    if (!std::holds_alternative<std::monostate>(terminal_) || body_closed_) return;
    auto queued = static_cast<std::uint32_t>(std::min<std::size_t>(chunks_.size(), 4));
    if (queued + credit_ > 2) return;
    std::uint32_t grant = 4 - queued - credit_;
    credit_ = 4 - queued;
    if (transport_handle_) {
        actions.push_back([handle = transport_handle_, grant] { handle->grant(grant); });
    } else if (!transport_done_) {
        queued_answers_.emplace_back(grant);
    }
}

void Exchange::wake_reader(Actions& actions) {
    if (Waker waker = std::exchange(reader_waker_, nullptr)) actions.push_back([waker] { waker(); });
}

bool Exchange::redirect_or_auth_call_pending() const {
    return std::ranges::any_of(hook_calls_, [](const HookCall& call) {
        return call.kind == HookKind::Redirect || call.kind == HookKind::Authentication;
    });
}

void Exchange::cancel_attempt(Actions& actions) {
    if (auto handle = std::exchange(transport_handle_, nullptr)) actions.push_back([handle] { handle->cancel(); });
}

void Exchange::restart(Request request, Actions& actions) {
    cancel_attempt(actions);
    generation_ += 1;
    transport_done_ = false;
    queued_answers_.clear();
    chunks_.clear();
    credit_ = 0;
    received_ = 0;
    terminal_ = std::monostate{};
    request_ = std::move(request);
    phase_ = 0;
    actions.push_back([self = shared_from_this()] { begin_attempt(self); });
}

void Exchange::release_outside_work(Actions& actions) {
    cancel_attempt(actions);
    queued_answers_.clear();
    for (const HookCall& call : hook_calls_) {
        if (call.timer) actions.push_back([id = *call.timer] { qel_async::cancel(id); });
    }
    hook_calls_.clear();
    if (auto timer = std::exchange(deadline_timer_, std::nullopt)) {
        actions.push_back([id = *timer] { qel_async::cancel(id); });
    }
}

void Exchange::end_with_error(Error error, Actions& actions) {
    if (phase_ == 0) {
        phase_ = 2;
        release_outside_work(actions);
        if (auto sink = std::exchange(head_sink_, nullptr)) {
            actions.push_back([sink, error = std::move(error)]() mutable {
                sink->complete(std::expected<HeadData, Error>(std::unexpected(std::move(error))));
            });
        }
    } else if (phase_ == 1) {
        cancel_attempt(actions);
        if (std::holds_alternative<std::monostate>(terminal_) && !body_closed_) terminal_ = std::move(error);
        wake_reader(actions);
    }
}

void Exchange::fail(Error error) {
    Actions actions;
    {
        std::lock_guard lock(mutex_);
        end_with_error(std::move(error), actions);
    }
    run_actions(actions);
}

void Exchange::finish() {
    Actions actions;
    {
        std::lock_guard lock(mutex_);
        if (phase_ != 2) {
            phase_ = 2;
            release_outside_work(actions);
        }
    }
    run_actions(actions);
}

void Exchange::cancel() {
    Actions actions;
    std::shared_ptr<Transfer::Channel> sink;
    {
        std::lock_guard lock(mutex_);
        if (phase_ == 2) return;
        phase_ = 2;
        body_closed_ = true;
        terminal_ = std::monostate{};
        chunks_.clear();
        credit_ = 0;
        reader_waker_ = nullptr;
        release_outside_work(actions);
        sink = std::exchange(head_sink_, nullptr);
    }
    // Closing the channel without a value wakes a waiting head poll, which then reads Cancelled.
    if (sink) sink->complete(std::nullopt);
    run_actions(actions);
}

std::optional<BodyStream::Chunk> Exchange::poll_chunk(const Waker& waker) {
    Actions actions;
    std::optional<BodyStream::Chunk> result;
    {
        std::lock_guard lock(mutex_);
        if (!chunks_.empty()) {
            result = std::move(chunks_.front());
            chunks_.pop_front();
        } else {
            Terminal terminal = std::exchange(terminal_, std::monostate{});
            if (std::holds_alternative<Ended>(terminal)) {
                body_closed_ = true;
                result = BodyStream::End{};
            } else if (auto* error = std::get_if<Error>(&terminal)) {
                body_closed_ = true;
                result = std::move(*error);
            } else if (body_closed_) {
                result = BodyStream::End{};
            }
        }
        flow_control(actions);
        if (!result) reader_waker_ = waker;
    }
    run_actions(actions);
    if (result && !std::holds_alternative<Bytes>(*result)) finish();
    return result;
}

std::optional<Metrics> Exchange::metrics() const {
    std::lock_guard lock(mutex_);
    return metrics_;
}

void Exchange::keep_deadline_timer(qel_async::TimerId id) {
    {
        std::lock_guard lock(mutex_);
        if (phase_ != 2) {
            deadline_timer_ = id;
            return;
        }
    }
    qel_async::cancel(id);
}

}  // namespace qel_part_http
