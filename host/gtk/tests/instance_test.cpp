#include "gtk/instance.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace tessarel::host::gtk {
namespace {

TEST(Instance, TheUsersOwnLaunchesShareTheIdentifier) {
    const auto plan = plan_instance({});
    EXPECT_EQ(plan.application_id, "com.tessarel.desktop");
    EXPECT_TRUE(plan.unique);
    EXPECT_FALSE(plan.refuses_running_instance);
    // A folder to open changes nothing about which instance it goes to.
    EXPECT_EQ(plan_instance({.folder = "/p"}).application_id, "com.tessarel.desktop");
}

TEST(Instance, EachDataFolderIsAnInstanceOfItsOwn) {
    const auto a = plan_instance({.data_dir = "/tmp/run-a"});
    const auto b = plan_instance({.data_dir = "/tmp/run-b"});
    EXPECT_NE(a.application_id, b.application_id);
    EXPECT_EQ(a.application_id, plan_instance({.data_dir = "/tmp/run-a", .folder = "/x"}).application_id);
    EXPECT_EQ(a.application_id, plan_instance({.data_dir = "/tmp/run-a", .automation = true}).application_id);
    // Valid as an application id: dot-separated elements of [A-Za-z0-9_-], none starting with a digit.
    EXPECT_TRUE(std::regex_match(a.application_id, std::regex(R"(com\.tessarel\.desktop\.d[0-9a-f]{16})")))
        << a.application_id;
    EXPECT_TRUE(a.unique);
}

TEST(Instance, AutomationNeverJoinsAnotherInstance) {
    const auto throwaway = plan_instance({.automation = true});
    EXPECT_FALSE(throwaway.unique);
    const auto shared = plan_instance({.data_dir = "/tmp/run-a", .automation = true});
    EXPECT_TRUE(shared.unique);  // later launches with that folder come to it
    EXPECT_TRUE(shared.refuses_running_instance);
}

}  // namespace
}  // namespace tessarel::host::gtk
