#include "qel_script/executor.hpp"

#include <mutex>

#include "qel_script/catalog.hpp"
#include "qel_script/conformance.hpp"
#include "qel_script/memory.hpp"

namespace qel_script {

namespace {

std::mutex& executor_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<StepExecutor>& installed_executor() {
    static std::shared_ptr<StepExecutor> executor;
    return executor;
}

}  // namespace

Response catalog_reply() {
    const CatalogCell& cell = id_catalog();
    if (const auto* conflict = std::get_if<std::string>(&cell)) return Response::failure(*conflict, false);
    Response reply = Response::success();
    reply.data = catalog_json(*std::get<std::shared_ptr<const IdCatalog>>(cell));
    return reply;
}

Response BasicExecutor::execute(qel_script_protocol::Step step, std::uint32_t) {
    using qel_script_protocol::Op;
    switch (step.op) {
        case Op::IdCatalog:
            return catalog_reply();
        case Op::MemoryUsage:
            return memory::memory_usage(step.as<qel_script_protocol::MemoryUsage>()->fail_if_above);
        case Op::MemoryWatch:
            return Response::failure("memory_watch requires a transport connection", false);
        case Op::Pause:
        case Op::ExpectExit:
            return Response::success();
        case Op::Tests:
            return conformance::list_tests();
        case Op::RunTests:
            return conformance::run_tests(*step.as<qel_script_protocol::RunTests>());
        default:
            return Response::failure(
                std::string(qel_script_protocol::op_name(step.op)) + " is not supported by this app's step executor",
                false);
    }
}

void set_step_executor(std::shared_ptr<StepExecutor> executor) {
    std::lock_guard lock(executor_mutex());
    installed_executor() = std::move(executor);
}

std::shared_ptr<StepExecutor> step_executor() {
    std::lock_guard lock(executor_mutex());
    if (!installed_executor()) installed_executor() = std::make_shared<BasicExecutor>();
    return installed_executor();
}

}  // namespace qel_script
