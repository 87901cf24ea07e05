#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qel/testing/scoped_env.hpp"
#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/input/native_event.hpp"
#include "qel_core/present/present.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"
#include "task_loop.hpp"

namespace present = qel_core::present;
using present::Alert;
using present::Button;
using present::ButtonRole;
using present::DialogMode;
using present::PresentationSpec;
using present::Response;
using qel_core_test::TaskLoop;

namespace {

// Records the dialogs the core asks for; may answer one during the call, as a backend that cannot
// show it does.
struct DialogTree : qel_test::RecordingTree {
    std::vector<std::pair<std::uint64_t, PresentationSpec>> presented;
    std::vector<std::uint64_t> dismissed;
    std::optional<Response> answer_during_call;

    void present_alert(std::uint64_t id, qel_core::AnyValue alert) override {
        presented.emplace_back(id, alert.get<PresentationSpec>());
        if (answer_during_call) answer(id, *answer_during_call);
    }
    void dismiss_alert(std::uint64_t id) override { dismissed.push_back(id); }

    void answer(std::uint64_t id, qel_core::AnyValue response) {
        dispatch_to_app({qel_core::EventKind::Presentation, qel_core::event::Keyed{id, std::move(response)}});
    }
};

PresentationSpec alert(std::string title) {
    return {Alert{std::move(title), {{"Cancel", ButtonRole::Cancel}, {"Reset", ButtonRole::Destructive}}, {}}};
}

using Answers = std::shared_ptr<std::vector<Response>>;

present::Future<> ask(PresentationSpec spec, Answers answers) {
    answers->push_back(co_await present::begin(std::move(spec)));
}

struct DialogFixture {
    TaskLoop& loop = TaskLoop::fresh();
    DialogTree& tree = qel_test::RecordingTree::install_as<DialogTree>();
    Answers answers = std::make_shared<std::vector<Response>>();
};

TEST(Presentation, AScriptedAlertShowsNothingAndResumesItsTaskWithTheResponse) {
    qel::testing::ScopedEnv env;
    env.set("QEL_TEST_DIALOGS", "scripted");
    qel_test::on_fresh_thread([] {
        DialogFixture f;
        present::spawn(ask(alert("Reset records?"), f.answers));
        EXPECT_TRUE(f.tree.presented.empty());
        auto shown = present::pending();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->first, 1u);
        EXPECT_EQ(shown->second.title(), "Reset records?");
        EXPECT_EQ(shown->second.kind(), present::PresentationKind::Alert);

        EXPECT_TRUE(present::respond(1, Response::button(1)));
        EXPECT_TRUE(f.tree.dismissed.empty());
        EXPECT_FALSE(present::pending());
        EXPECT_TRUE(f.answers->empty());
        f.loop.run_posted();
        EXPECT_EQ(*f.answers, (std::vector<Response>{Response::button(1)}));
        EXPECT_FALSE(present::respond(1, Response::button(0)));
    });
}

TEST(Presentation, ANativeDialogIsAnsweredThroughTheBackendsEvent) {
    qel::testing::ScopedEnv env;
    env.unset("QEL_TEST_DIALOGS");
    qel_test::on_fresh_thread([] {
        DialogFixture f;
        PresentationSpec prompt{present::Prompt{"Name", "Your name", "Ann", "OK", "Cancel", std::nullopt}};
        present::spawn(ask(prompt, f.answers));
        ASSERT_EQ(f.tree.presented.size(), 1u);
        EXPECT_EQ(f.tree.presented[0].first, 1u);
        EXPECT_EQ(f.tree.presented[0].second, prompt);

        f.tree.answer(1, Response::text("Bea"));
        // A late second answer for the same id (the user and automation both answered) is dropped.
        f.tree.answer(1, Response::dismissed());
        f.loop.run_posted();
        EXPECT_EQ(*f.answers, (std::vector<Response>{Response::text("Bea")}));
        EXPECT_EQ(*f.answers->at(0).entered_text(), "Bea");
        EXPECT_TRUE(f.tree.dismissed.empty());
    });
}

TEST(Presentation, RespondingToANativeDialogClosesItAfterwards) {
    qel::testing::ScopedEnv env;
    env.unset("QEL_TEST_DIALOGS");
    qel_test::on_fresh_thread([] {
        DialogFixture f;
        present::spawn(ask(PresentationSpec{present::ChooseFolder{"Pick"}}, f.answers));
        EXPECT_TRUE(present::respond(1, Response::paths({"/tmp/a"})));
        EXPECT_EQ(f.tree.dismissed, (std::vector<std::uint64_t>{1}));
        // The backend's own answer to the dismissal finds nothing pending.
        f.tree.answer(1, Response::dismissed());
        f.loop.run_posted();
        EXPECT_EQ(*f.answers, (std::vector<Response>{Response::paths({"/tmp/a"})}));
    });
}

TEST(Presentation, ABackendAnsweringDuringTheCallDoesNotLeaveTheTaskWaiting) {
    qel::testing::ScopedEnv env;
    env.unset("QEL_TEST_DIALOGS");
    qel_test::on_fresh_thread([] {
        DialogFixture f;
        f.tree.answer_during_call = Response::dismissed();
        present::spawn(ask(alert("Quit?"), f.answers));
        f.loop.run_posted();
        EXPECT_EQ(*f.answers, (std::vector<Response>{Response::dismissed()}));
        EXPECT_FALSE(present::pending());
    });
}

TEST(Presentation, AnAnswerOfAnUnknownShapeClosesTheQuestion) {
    qel::testing::ScopedEnv env;
    env.unset("QEL_TEST_DIALOGS");
    qel_test::on_fresh_thread([] {
        DialogFixture f;
        present::spawn(ask(alert("Quit?"), f.answers));
        f.tree.answer(1, std::string("not a response"));
        f.tree.answer(7, Response::button(0));
        f.loop.run_posted();
        EXPECT_EQ(*f.answers, (std::vector<Response>{Response::dismissed()}));
    });
}

TEST(Presentation, TheLaterOfTwoPendingPresentationsIsTheOneShownLast) {
    qel::testing::ScopedEnv env;
    env.set("QEL_TEST_DIALOGS", "scripted");
    qel_test::on_fresh_thread([] {
        DialogFixture f;
        present::spawn(ask(alert("first"), f.answers));
        present::spawn(ask(alert("second"), f.answers));
        EXPECT_EQ(present::pending()->second.title(), "second");
        EXPECT_TRUE(present::respond(2, Response::button(0)));
        auto left = present::pending();
        ASSERT_TRUE(left);
        EXPECT_EQ(left->first, 1u);
        EXPECT_EQ(left->second.title(), "first");
    });
}

TEST(Presentation, TheModeChangesOnlyWhileNothingIsPending) {
    qel::testing::ScopedEnv env;
    env.set("QEL_TEST_DIALOGS", "scripted");
    qel_test::on_fresh_thread([] {
        DialogFixture f;
        present::spawn(ask(alert("a"), f.answers));
        EXPECT_TRUE(present::set_dialog_mode(DialogMode::Scripted).has_value());
        auto refused = present::set_dialog_mode(DialogMode::Native);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), "answer pending dialogs with respond before changing dialog_mode");
        EXPECT_EQ(present::dialog_mode(), DialogMode::Scripted);

        present::respond(1, Response::button(0));
        EXPECT_TRUE(present::set_dialog_mode(DialogMode::Native).has_value());
        EXPECT_EQ(present::dialog_mode(), DialogMode::Native);
        present::spawn(ask(alert("b"), f.answers));
        EXPECT_EQ(f.tree.presented.size(), 1u);
    });
}

TEST(Presentation, OnlyTheExactWordScriptedSelectsTheScriptedMode) {
    struct Case {
        std::optional<std::string> value;
        DialogMode mode;
    };
    const std::vector<Case> cases = {
        {"scripted", DialogMode::Scripted}, {"Scripted", DialogMode::Native},   {"scripted ", DialogMode::Native},
        {"", DialogMode::Native},           {std::nullopt, DialogMode::Native}, {"\xff\xfe", DialogMode::Native},
    };
    for (const Case& c : cases) {
        qel::testing::ScopedEnv env;
        if (c.value) {
            env.set("QEL_TEST_DIALOGS", *c.value);
        } else {
            env.unset("QEL_TEST_DIALOGS");
        }
        DialogMode mode = DialogMode::Undecided;
        qel_test::on_fresh_thread([&] { mode = present::dialog_mode(); });
        EXPECT_EQ(mode, c.mode) << c.value.value_or("(unset)");
    }
}

TEST(Presentation, CancellingTheTaskClosesItsDialogAndReleasesTheEntry) {
    qel::testing::ScopedEnv env;
    env.unset("QEL_TEST_DIALOGS");
    qel_test::on_fresh_thread([] {
        DialogFixture f;
        present::TaskId first = present::spawn(ask(alert("first"), f.answers));
        present::forget(first);
        EXPECT_EQ(f.tree.dismissed, (std::vector<std::uint64_t>{1}));
        EXPECT_FALSE(present::pending());
        // The mode may change again, and the next question is shown.
        EXPECT_TRUE(present::set_dialog_mode(DialogMode::Scripted).has_value());
        EXPECT_TRUE(present::set_dialog_mode(DialogMode::Native).has_value());
        present::spawn(ask(alert("second"), f.answers));
        ASSERT_EQ(f.tree.presented.size(), 2u);
        EXPECT_EQ(f.tree.presented[1].first, 2u);
        // A late answer to the cancelled one changes nothing.
        f.tree.answer(1, Response::button(1));
        f.loop.run_posted();
        EXPECT_TRUE(f.answers->empty());
    });
}

TEST(Presentation, CancellingAScriptedPresentationCallsNoNativeOperation) {
    qel::testing::ScopedEnv env;
    env.set("QEL_TEST_DIALOGS", "scripted");
    qel_test::on_fresh_thread([] {
        DialogFixture f;
        present::forget(present::spawn(ask(alert("first"), f.answers)));
        EXPECT_FALSE(present::pending());
        EXPECT_TRUE(f.tree.dismissed.empty());
        EXPECT_FALSE(present::respond(1, Response::button(0)));
    });
}

}  // namespace
