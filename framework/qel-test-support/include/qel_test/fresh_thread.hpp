#pragma once
// Runs a test body on a thread of its own: the tree state and the reactive runtime are per thread,
// so the body starts with none installed and leaves nothing behind for the next test. A failure
// inside the body (an assertion exception, a panic) is carried back to the caller.

#include <exception>
#include <thread>
#include <utility>

namespace qel_test {

template <class Body>
void on_fresh_thread(Body&& body) {
    std::exception_ptr failure;
    std::thread thread([&] {
        try {
            std::forward<Body>(body)();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace qel_test
