// The server in a test process: a UI thread with a recorded element tree behind the main poster,
// the server on its own thread, and drivers on plain loopback sockets.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "qel_core/tree/element_id.hpp"
#include "qel_core/tree/tree.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_script/executor.hpp"
#include "qel_script/server.hpp"
#include "qel_script_testing/driver.hpp"
#include "qel_test/recording_tree.hpp"

QEL_DECLARE_ELEMENT_ID("qel-script-tests", "0.1.0", "server_test_button", false);

namespace {

using qel_script_testing::DriverConnection;

// The UI thread of the test process: it owns a recorded element tree and runs what the main
// poster hands it. It lives as long as the process (the poster is installed once per process).
class TestUiThread {
public:
    static TestUiThread& get() {
        static TestUiThread* ui = [] {
            auto* made = new TestUiThread();
            qel_reactive::install_main_poster([made](qel_reactive::Task task) { made->post(std::move(task)); });
            return made;
        }();
        return *ui;
    }

    void post(qel_reactive::Task task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    TestUiThread() {
        std::promise<void> ready;
        std::future<void> started = ready.get_future();
        std::thread([this, ready = std::move(ready)]() mutable {
            qel_test::RecordingTree& tree = qel_test::RecordingTree::install();
            qel_core::NodeId button = tree.create_element("qel.button", {}, {}, {}, true, false, {}, {});
            tree.set_element_id(button, "server_test_button");
            ready.set_value();
            while (true) {
                qel_reactive::Task task;
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [&] { return !tasks_.empty(); });
                    task = std::move(tasks_.front());
                    tasks_.pop_front();
                }
                task();
            }
        }).detach();
        started.wait();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<qel_reactive::Task> tasks_;
};

// Answers tap as done, so a reply can carry evidence; everything else as the basic executor does.
class TapExecutor final : public qel_script::StepExecutor {
public:
    qel_script::Response execute(qel_script_protocol::Step step, std::uint32_t request) override {
        if (step.op == qel_script_protocol::Op::Tap) return qel_script::Response::success();
        return basic_.execute(std::move(step), request);
    }

private:
    qel_script::BasicExecutor basic_;
};

// Starts a server on a port the system chooses and answers that port once it listens (0 if it
// did not within a minute). The server thread runs until the process ends, as in the program.
std::uint16_t start_server(std::string token) {
    TestUiThread::get();
    qel_script::set_step_executor(std::make_shared<TapExecutor>());
    auto listening = std::make_shared<std::promise<std::uint16_t>>();
    std::future<std::uint16_t> port = listening->get_future();
    qel_script::ServerOptions options;
    // The pause before a first bind is for a fixed port a previous instance may still hold: a port
    // the system chooses is bound at once, so a server that paused here would never be heard from.
    options.first_bind_delay = std::chrono::hours(1);
    options.on_listening = [listening](std::uint16_t bound) { listening->set_value(bound); };
    std::thread([token = std::move(token), options] { (void)qel_script::serve(0, token, options); }).detach();
    if (port.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ADD_FAILURE() << "the server on a port the system chooses did not listen";
        return 0;
    }
    return port.get();
}

// A reply with the reduced-motion flag read as off: the test environment may ask for fast animations.
std::optional<std::string> normalized(std::optional<std::string> line) {
    if (!line) return line;
    for (std::size_t at; (at = line->find(R"("fast_animations":true)")) != std::string::npos;) {
        line->replace(at, 22, R"("fast_animations":false)");
    }
    return line;
}

DriverConnection connect_to(std::uint16_t port) {
    auto connection = DriverConnection::connect(port);
    EXPECT_TRUE(connection.has_value()) << connection.error();
    return std::move(*connection);
}

std::string request(std::string_view token, std::string_view step) {
    return R"({"token":")" + std::string(token) + R"(","step":)" + std::string(step) + "}";
}

TEST(AutomationServer, AnswersADriverWithTheRightToken) {
    std::uint16_t port = start_server("s3cret");
    DriverConnection driver = connect_to(port);

    ASSERT_TRUE(driver.send_line(request("s3cret", R"({"op":"tap","id":"server_test_button"})")));
    EXPECT_EQ(normalized(driver.read_line()),
              R"({"id_evidence":[{"family":"server_test_button","class":"interaction"}],)"
              R"("ok":true,"retryable":false,"screenshot_unsupported":false,"fast_animations":false})");

    // A tap on an absent element with if_present succeeds without evidence.
    ASSERT_TRUE(driver.send_line(request("s3cret", R"({"op":"tap","id":"server_test_button:1","if_present":true})")));
    EXPECT_EQ(normalized(driver.read_line()),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"fast_animations":false})");

    ASSERT_TRUE(driver.send_line(request("s3cret", R"(["undo"])")));
    EXPECT_EQ(normalized(driver.read_line()),
              R"({"ok":false,"error":"undo is not supported by this app's step executor",)"
              R"("retryable":false,"screenshot_unsupported":false,"fast_animations":false})");

    // A line that does not decode is answered, and the connection goes on.
    ASSERT_TRUE(driver.send_line("  \r"));
    EXPECT_EQ(normalized(driver.read_line()),
              R"({"ok":false,"error":"bad request: EOF while parsing a value at line 1 column 0",)"
              R"("retryable":false,"screenshot_unsupported":false})");
    ASSERT_TRUE(driver.send_all(request("s3cret", R"(["pause", 1])") + "\r\n"));
    EXPECT_EQ(normalized(driver.read_line()),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"fast_animations":false})");
}

TEST(AutomationServer, RefusesAWrongTokenAndClosesTheConnection) {
    std::uint16_t port = start_server("s3cret");
    for (std::string_view wrong : {"S3CRET", "s3cret ", "", "s3cre"}) {
        DriverConnection driver = connect_to(port);
        ASSERT_TRUE(driver.send_line(request(wrong, R"(["id_catalog"])")));
        EXPECT_EQ(normalized(driver.read_line()),
                  R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})")
            << wrong;
        driver.close_sending();
        EXPECT_EQ(normalized(driver.read_line()), std::nullopt) << wrong;
    }
    EXPECT_TRUE(qel_script::tokens_match("s3cret", "s3cret"));
}

TEST(AutomationServer, DoesNotStartWithAnEmptyToken) {
    auto served = qel_script::serve(0, "");
    ASSERT_FALSE(served.has_value());
    EXPECT_EQ(served.error().message, "empty token");
}

TEST(AutomationServer, RefusesAnOversizedLineAndClosesTheConnection) {
    std::uint16_t port = start_server("s3cret");
    DriverConnection driver = connect_to(port);
    // More than 16 MiB without a line feed: refused before any of it is decoded.
    std::string huge((16u << 20) + 1, 'x');
    std::thread writer([&] { driver.send_all(huge); });
    std::optional<std::string> reply = driver.read_line();
    writer.join();
    EXPECT_EQ(reply, R"({"ok":false,"error":"bad request: request line longer than 16777216 bytes",)"
                     R"("retryable":false,"screenshot_unsupported":false})");
    driver.close_sending();
    EXPECT_EQ(normalized(driver.read_line()), std::nullopt);

    // The next driver is served.
    DriverConnection next = connect_to(port);
    ASSERT_TRUE(next.send_line(request("s3cret", R"(["pause", 0])")));
    EXPECT_EQ(normalized(next.read_line()),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"fast_animations":false})");
}

TEST(AutomationServer, ASecondDriverWaitsForTheFirst) {
    std::uint16_t port = start_server("s3cret");
    DriverConnection first = connect_to(port);
    ASSERT_TRUE(first.send_line(request("s3cret", R"(["pause", 0])")));
    ASSERT_TRUE(first.read_line().has_value());

    DriverConnection second = connect_to(port);
    ASSERT_TRUE(second.send_line(request("s3cret", R"(["pause", 0])")));
    // The first driver is still being served; the second has had no answer.
    ASSERT_TRUE(first.send_line(request("s3cret", R"(["pause", 0])")));
    ASSERT_TRUE(first.read_line().has_value());
    EXPECT_FALSE(second.readable_now());

    first.close_sending();
    EXPECT_EQ(first.read_line(), std::nullopt);
    EXPECT_EQ(normalized(second.read_line()),
              R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"fast_animations":false})");
}

TEST(AutomationServer, MemoryWatchSamplesShareTheConnection) {
    std::uint16_t port = start_server("s3cret");
    DriverConnection driver = connect_to(port);
    ASSERT_TRUE(driver.send_line(request("s3cret", R"({"op":"memory_watch","interval_ms":99})")));
    EXPECT_EQ(normalized(driver.read_line()),
              R"({"ok":false,"error":"memory_watch interval must be 0 or 100..60000 ms",)"
              R"("retryable":false,"screenshot_unsupported":false})");

    // The first sample comes before the reply that started the watch.
    ASSERT_TRUE(driver.send_line(request("s3cret", R"({"op":"memory_watch","interval_ms":100})")));
    std::optional<std::string> sample = driver.read_line();
    ASSERT_TRUE(sample.has_value());
    EXPECT_TRUE(
        sample->starts_with(R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"memory_sample":{"bytes":)"))
        << *sample;
    EXPECT_TRUE(sample->ends_with(R"(,"metric":"resident_set"}})")) << *sample;
    const std::string plain_ok = R"({"ok":true,"retryable":false,"screenshot_unsupported":false})";
    std::optional<std::string> line;
    do {
        line = driver.read_line();
    } while (line && line->find("memory_sample") != std::string::npos);
    EXPECT_EQ(line, plain_ok);

    // Stopping writes a last sample, then the reply; nothing follows.
    ASSERT_TRUE(driver.send_line(request("s3cret", R"({"op":"memory_watch","interval_ms":0})")));
    do {
        line = driver.read_line();
    } while (line && line->find("memory_sample") != std::string::npos);
    EXPECT_EQ(line, plain_ok);
    ASSERT_TRUE(driver.send_line(request("s3cret", R"(["memory_usage"])")));
    line = normalized(driver.read_line());
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(line->starts_with(
        R"({"ok":true,"retryable":false,"screenshot_unsupported":false,"fast_animations":false,"data":{"bytes":)"))
        << *line;
}

TEST(AutomationServer, APortTakenByAnotherProcessIsAnError) {
    int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = qel_script_testing::loopback_address(0);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    std::uint16_t port = ntohs(address.sin_port);

    // The driver's check refuses the port before any token could reach its holder.
    auto free = qel_script_testing::ensure_port_free(port);
    ASSERT_FALSE(free.has_value());
    EXPECT_NE(free.error().find("is taken by another process"), std::string::npos) << free.error();

    // The server gives up once its patience is spent, instead of listening nowhere in silence.
    qel_script::ServerOptions options;
    options.first_bind_delay = std::chrono::milliseconds(0);
    options.bind_patience = std::chrono::milliseconds(200);
    options.bind_retry = std::chrono::milliseconds(50);
    auto served = qel_script::serve(port, "s3cret", options);
    ASSERT_FALSE(served.has_value());
    EXPECT_TRUE(served.error().message.starts_with("port " + std::to_string(port) + " is taken"))
        << served.error().message;
    ::close(holder);
}

}  // namespace
