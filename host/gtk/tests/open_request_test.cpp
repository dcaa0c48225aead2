// The folder a later launch hands over, and what that launch is told.
#include "gtk/open_request.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarel::host::gtk {
namespace {

TEST(OpenRequest, ALaunchIsServedWhenThePageTakesItsFolderAndNotWhenTheWindowGoesFirst) {
    std::vector<std::string> heard;
    const auto answer = [&heard](std::string who) {
        return [&heard, who](bool served) {
            heard.push_back(who + (served ? " served" : " not served"));
        };
    };
    OpenRequest request;
    EXPECT_EQ(request.take(), std::nullopt);

    request.set("/a", answer("a"));
    EXPECT_TRUE(heard.empty()) << "nothing is said before the page has taken it";
    request.set("/b", answer("b"));  // the later launch wins
    EXPECT_EQ(request.take(), "/b");
    EXPECT_EQ(request.take(), std::nullopt);

    request.set("/c", answer("c"));
    request.drop();  // the window closed first
    EXPECT_EQ(request.take(), std::nullopt);

    request.set("/own");  // the launch's own folder: nobody waits for it
    {
        OpenRequest going;
        going.set("/d", answer("d"));
    }
    EXPECT_EQ(heard,
              (std::vector<std::string>{"a served", "b served", "c not served", "d not served"}));
}

}  // namespace
}  // namespace tessarel::host::gtk
