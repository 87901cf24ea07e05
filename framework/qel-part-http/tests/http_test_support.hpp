#pragma once
// Helpers of the HTTP client's tests: the loopback server (loopback_server.hpp), waiting on a
// transfer's polls from a plain test thread, and driving a task future to its end.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qel_core/tasks/future.hpp"
#include "qel_part_http/client.hpp"
#include "qel_reactive/poster.hpp"

#include "loopback_server.hpp"

namespace qel_http_test {

using namespace qel_part_http;

// A counter that wakers bump; waiting is bounded so a lost wake fails the test instead of
// hanging it.
class WakeCounter {
public:
    Waker waker() const {
        return [state = state_] {
            std::lock_guard lock(state->mutex);
            state->count += 1;
            state->changed.notify_all();
        };
    }
    std::uint64_t count() const {
        std::lock_guard lock(state_->mutex);
        return state_->count;
    }
    bool wait_past(std::uint64_t seen, std::chrono::seconds limit = std::chrono::seconds(30)) const {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, limit, [&] { return state_->count > seen; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::uint64_t count = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

struct Fetched {
    std::optional<Error> error;
    std::uint16_t status = 0;
    Headers headers;
    std::string url;
    std::optional<std::uint64_t> content_length;
    std::string body;
    std::optional<Metrics> metrics;

    std::string header(std::string_view name) const {
        const std::string* value = find_header(headers, name);
        return value ? *value : std::string();
    }
};

inline std::optional<std::expected<Head, Error>> wait_head(Transfer& transfer) {
    WakeCounter wakes;
    for (;;) {
        std::uint64_t seen = wakes.count();
        if (auto head = transfer.poll_head(wakes.waker())) return head;
        if (!wakes.wait_past(seen)) return std::nullopt;
    }
}

inline std::optional<BodyStream::Chunk> wait_chunk(BodyStream& body) {
    WakeCounter wakes;
    for (;;) {
        std::uint64_t seen = wakes.count();
        if (auto chunk = body.poll_chunk(wakes.waker())) return chunk;
        if (!wakes.wait_past(seen)) return std::nullopt;
    }
}

// Sends and reads the whole answer. A wait that never ends is a test failure.
inline Fetched fetch_all(const Client& client, Request request) {
    Fetched fetched;
    Transfer transfer = client.send(std::move(request));
    auto head = wait_head(transfer);
    if (!head) {
        ADD_FAILURE() << "no head arrived";
        return fetched;
    }
    if (!*head) {
        fetched.error = head->error();
        return fetched;
    }
    fetched.status = (*head)->status;
    fetched.headers = (*head)->headers;
    fetched.url = (*head)->url;
    fetched.content_length = (*head)->content_length;
    for (;;) {
        auto chunk = wait_chunk((*head)->body);
        if (!chunk) {
            ADD_FAILURE() << "the body never ended";
            return fetched;
        }
        if (auto* bytes = std::get_if<Bytes>(&*chunk)) {
            fetched.body.append(bytes->begin(), bytes->end());
        } else if (auto* error = std::get_if<Error>(&*chunk)) {
            fetched.error = *error;
            return fetched;
        } else {
            break;
        }
    }
    fetched.metrics = (*head)->body.metrics();
    return fetched;
}

inline SharedBytes shared_bytes(std::string_view text) {
    return std::make_shared<const Bytes>(text.begin(), text.end());
}

// Runs a task future on the test thread: every wake is a reason to poll again. The posted
// tasks themselves are not needed (no executor runs here); their arrival is the signal.
class FutureDriver {
public:
    static FutureDriver& shared() {
        static FutureDriver* driver = [] {
            auto* made = new FutureDriver();
            qel_reactive::install_main_poster([made](qel_reactive::Task) {
                std::lock_guard lock(made->mutex_);
                made->posts_ += 1;
                made->posted_.notify_all();
            });
            return made;
        }();
        return *driver;
    }

    template <class T>
    std::optional<T> run(qel_core::present::Future<T> future) {
        auto handle = future.release();
        qel_core::present::detail::TaskContext context;
        context.waker = qel_core::present::TaskWaker(1);
        handle.promise().context = &context;
        std::uint64_t seen = posts();
        handle.resume();
        while (!handle.done()) {
            {
                std::unique_lock lock(mutex_);
                if (!posted_.wait_for(lock, std::chrono::seconds(30), [&] { return posts_ > seen; })) {
                    handle.destroy();
                    return std::nullopt;
                }
                seen = posts_;
            }
            auto parked = context.parked;
            if (parked.poll != nullptr && parked.poll(parked.awaiter, context.waker)) {
                context.parked = {};
                context.leaf.resume();
            }
        }
        std::optional<T> result = std::move(handle.promise().result);
        handle.destroy();
        return result;
    }

private:
    std::uint64_t posts() {
        std::lock_guard lock(mutex_);
        return posts_;
    }
    std::mutex mutex_;
    std::condition_variable posted_;
    std::uint64_t posts_ = 0;
};

}  // namespace qel_http_test
