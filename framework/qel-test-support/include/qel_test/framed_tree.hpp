#pragma once
// The recording tree plus the native frame clock: it keeps each frame request until the test
// delivers a displayed frame, and forgets it when the request's handle is dropped.

#include "qel_test/recording_tree.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace qel_test {

struct FramedTree : RecordingTree {
    struct Request {
        qel_core::NodeId node;
        qel_core::tree::FrameCallback callback;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
    };
    std::vector<Request> requests;

    qel_core::tree::Subscription add_frame_callback(qel_core::NodeId element,
                                                    qel_core::tree::FrameCallback callback) override {
        Request& request = requests.emplace_back(Request{element, std::move(callback)});
        auto cancelled = request.cancelled;
        return std::shared_ptr<void>(nullptr, [cancelled](void*) { *cancelled = true; });
    }

    // The elements whose requests are still open, in the order they asked.
    std::vector<qel_core::NodeId> open_requests() const {
        std::vector<qel_core::NodeId> open;
        for (const Request& request : requests) {
            if (!*request.cancelled) open.push_back(request.node);
        }
        return open;
    }
    bool wants_frames() const { return !open_requests().empty(); }

    // One displayed frame at `seconds`, to every request still open.
    void frame(double seconds) {
        std::vector<Request> due = std::move(requests);
        requests.clear();
        for (Request& request : due) {
            if (!*request.cancelled) request.callback(seconds);
        }
    }
};

}  // namespace qel_test
