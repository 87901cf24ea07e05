#pragma once
// Every reactive test runs on a thread of its own, so it starts with a runtime of its own (the
// runtime is per thread) and leaves nothing behind for the next test.

#include <exception>
#include <thread>

#include "qel/testing/capture_logger.hpp"

template <class Body>
void in_fresh_runtime(Body&& body) {
    std::exception_ptr failure;
    std::thread thread([&] {
        try {
            body();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    thread.join();
    if (failure) std::rethrow_exception(failure);
}

inline qel::testing::CaptureLogger& capture_logs() {
    qel::testing::CaptureLogger* logger = qel::testing::CaptureLogger::install();
    if (logger == nullptr) throw std::logic_error("another logger was installed first");
    return *logger;
}
