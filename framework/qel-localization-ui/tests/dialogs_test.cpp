#include "qel_localization_ui/dialogs.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "qel_core/tasks/local_tasks.hpp"
#include "qel_core/present/present.hpp"
#include "qel_localization/localizer.hpp"
#include "qel_reactive/poster.hpp"
#include "qel_test/post_queue.hpp"
#include "qel_test/fresh_thread.hpp"
#include "qel_test/recording_tree.hpp"

namespace {

namespace present = qel_core::present;
using qel_pieces::text_from_str;
using qel_pieces::dialogs::Confirm;

using qel_test::PostQueue;

present::Future<> record(present::Future<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}

TEST(DialogsConfirm, ButtonsRolesAndLabels) {
    qel_test::on_fresh_thread([] {
        qel_localization::set_locale("en");
        Confirm plain(text_from_str("Quit?"));
        qel_localization::set_locale("de");  // formatted at construction: stays English
        present::Alert alert = std::get<present::Alert>(plain.spec().form);
        EXPECT_EQ(alert.title, "Quit?");
        EXPECT_FALSE(alert.message.has_value());
        ASSERT_EQ(alert.buttons.size(), 2u);
        EXPECT_EQ(alert.buttons[0],
                  (present::Button{qel_localization::format_app("en", "qel_cancel"), present::ButtonRole::Cancel}));
        EXPECT_EQ(alert.buttons[1],
                  (present::Button{qel_localization::format_app("en", "qel_ok"), present::ButtonRole::Primary}));

        Confirm risky = Confirm(text_from_str("Erase?"))
                            .message(text_from_str("All records"))
                            .confirm_label(text_from_str("Erase"))
                            .destructive();
        present::Alert hard = std::get<present::Alert>(risky.spec().form);
        EXPECT_EQ(hard.message, std::optional<std::string>("All records"));
        EXPECT_EQ(hard.buttons[0].role, present::ButtonRole::Cancel);
        EXPECT_EQ(hard.buttons[1], (present::Button{"Erase", present::ButtonRole::Destructive}));
    });
}

TEST(DialogsConfirm, OnlyTheConfirmButtonYieldsTrue) {
    PostQueue& queue = PostQueue::get();
    qel_test::on_fresh_thread([&] {
        qel_test::RecordingTree::install();
        ASSERT_TRUE(present::set_dialog_mode(present::DialogMode::Scripted).has_value());
        struct Case {
            present::Response response;
            bool confirmed;
        };
        const Case cases[] = {{present::Response::button(1), true},
                              {present::Response::button(0), false},
                              {present::Response::dismissed(), false},
                              {present::Response::text("x"), false}};
        for (const Case& c : cases) {
            auto out = std::make_shared<std::optional<bool>>();
            present::spawn(record(Confirm(text_from_str("Sure?")).into_task(), out));
            queue.run();
            auto shown = present::pending();
            ASSERT_TRUE(shown);
            EXPECT_TRUE(present::respond(shown->first, c.response));
            queue.run();
            EXPECT_EQ(*out, std::optional<bool>(c.confirmed));
        }
    });
}

}  // namespace
