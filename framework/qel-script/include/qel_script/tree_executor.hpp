#pragma once
// The executor that carries steps out against the installed element tree on the UI thread: element
// lookup by id, pointer and key input, text and value changes, waits and assertions, navigation,
// and the capture steps through a capture host the backend provides. A step it does not carry out
// answers that it is not supported (never ok), so a driver never mistakes a skipped step for a
// done one.

#include "qel_script/executor.hpp"
#include "qel_core/tree/node_id.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel_script {

// Paint checkpoints and captures of the main window, as the backend provides them. UI thread only.
class CaptureHost {
public:
    enum class Readiness : std::uint8_t { Waiting = 0, Painted = 1, NoCheckpoint = 2 };
    virtual ~CaptureHost() = default;
    // Whether a frame was painted after request `request` (asking starts the wait); an error text
    // when there is no window to wait on.
    virtual std::expected<Readiness, std::string> readiness(std::uint32_t request) = 0;
    // The main window's content as PNG bytes.
    virtual std::expected<std::vector<std::uint8_t>, std::string> capture_png() = 0;
    // Another window, by its root: none until it has painted after request `request` (asking
    // starts the wait), then its content as PNG bytes; an error text when it cannot be captured.
    virtual std::expected<std::optional<std::vector<std::uint8_t>>, std::string> capture_window_png(
        qel_core::NodeId root, std::uint32_t request);
};

class TreeExecutor final : public StepExecutor {
public:
    // Without a host the capture steps answer that capture is unsupported.
    explicit TreeExecutor(std::shared_ptr<CaptureHost> capture = nullptr);
    Response execute(qel_script_protocol::Step step, std::uint32_t request) override;

private:
    std::shared_ptr<CaptureHost> capture_;
    BasicExecutor basic_;
};

// Modifier names to bits: shift 1; ctrl, cmd, meta, primary 2; alt, option 4 (ASCII case ignored,
// unknown names ignored). With `control_bit`, the name "control" adds 8.
std::uint32_t modifier_bits(const std::vector<std::string>& names, bool control_bit = false);

// "#rrggbb" (either case) to red, green, blue.
std::expected<std::array<std::uint8_t, 3>, std::string> parse_colour(std::string_view text);

}  // namespace qel_script
