#pragma once
// The executor runs one step on the UI thread against the live element tree and answers it. The
// server reaches it only through the hand-off (handoff.hpp). Until the full executor is installed
// the basic one answers the steps that need no element tree and refuses the others clearly.

#include "qel_script_protocol/step.hpp"
#include "qel_script/response.hpp"

#include <cstdint>
#include <memory>

namespace qel_script {

class StepExecutor {
public:
    virtual ~StepExecutor() = default;
    // Runs on the UI thread with the element tree installed. `request` is the hand-off's sequence
    // number (the paint checkpoint of captures).
    virtual Response execute(qel_script_protocol::Step step, std::uint32_t request) = 0;
};

// id_catalog, memory_usage, pause and expect_exit, and the conformance runner's tests and
// run_tests; memory_watch is refused (it needs the connection); every other step answers that it
// is not supported, not retryable.
class BasicExecutor final : public StepExecutor {
public:
    Response execute(qel_script_protocol::Step step, std::uint32_t request) override;
};

// The id_catalog step's reply.
Response catalog_reply();

// Installs the executor (null restores the basic one). Safe from any thread.
void set_step_executor(std::shared_ptr<StepExecutor> executor);
std::shared_ptr<StepExecutor> step_executor();

}  // namespace qel_script
