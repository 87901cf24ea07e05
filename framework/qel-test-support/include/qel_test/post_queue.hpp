#pragma once
// The main poster of a test process: the posters are installed once per process, so one queue
// serves every test and each test drains it itself, on its own thread.

#include "qel_reactive/poster.hpp"

#include <deque>
#include <mutex>
#include <utility>

namespace qel_test {

struct PostQueue {
    std::mutex mutex;
    std::deque<qel_reactive::Task> tasks;

    // The queue, installed as the main poster on first use.
    static PostQueue& get() {
        static PostQueue* queue = [] {
            auto* made = new PostQueue();
            qel_reactive::install_main_poster([made](qel_reactive::Task task) {
                std::lock_guard lock(made->mutex);
                made->tasks.push_back(std::move(task));
            });
            return made;
        }();
        return *queue;
    }

    // Runs what was posted, including what those tasks post, until nothing is left.
    void run() {
        for (;;) {
            qel_reactive::Task task;
            {
                std::lock_guard lock(mutex);
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
    }
};

}  // namespace qel_test
