#pragma once
// Carrying one step from the server thread to the UI thread: the step is posted as a job through
// the main poster, the server waits a bounded time for the reply, retries replies marked
// retryable until the step's deadline, and reports a UI thread that does not answer. On the UI
// thread the step runs through the executor, and the reply gets the evidence of which declared
// element family a successful step touched and the reduced-motion state.

#include "qel_script/response.hpp"
#include "qel_script_protocol/step.hpp"

#include <cstdint>
#include <optional>

namespace qel_script {

// Steps with their own "timeout_secs" (wait_for, web_eval, assert_text, screenshot, run_tests) run
// that long when it is above 0; every other step 5 s.
double step_timeout_secs(const qel_script_protocol::Step& step);
// How long one attempt waits for the UI thread: QEL_SCRIPT_MAIN_TIMEOUT_SECS when it is a finite
// number above 0, else 30 s. Read for every request.
double main_wait_secs();

std::optional<EvidenceClass> evidence_class(const qel_script_protocol::Step& step);

// The next request number (process-wide, wrapping).
std::uint32_t next_sequence();

// On the server thread: runs the step on the UI thread and returns the final reply.
Response run_on_ui_thread(const qel_script_protocol::Step& step);

// On the UI thread: runs the step and adds evidence and the reduced-motion flag.
Response run_step(qel_script_protocol::Step step, std::uint32_t sequence);

}  // namespace qel_script
