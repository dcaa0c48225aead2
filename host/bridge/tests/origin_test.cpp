/*
 * Tests is_same_origin, which compares a URI's scheme, host and port with the origin exactly. It
 * also tests is_app_page, which additionally requires the path to be the page itself.
 */
#include "bridge/origin.hpp"

#include <gtest/gtest.h>

namespace tessarel::host::bridge {
namespace {

// URIs that only share a prefix with the origin are refused: a longer host, userinfo before "@",
// an added port, another scheme, or the origin inside a query. A path, query or fragment directly
// after the host is accepted.
TEST(IsSameOrigin, AcceptsOnlyUrisOfExactlyThatOrigin) {
    const std::pair<std::string_view, bool> cases[] = {
        {"tessarel://app", true},
        {"tessarel://app/", true},
        {"tessarel://app/index.html", true},
        {"tessarel://app/assets/index-1a2b.js?x=1#top", true},
        {"tessarel://app?x", true},
        {"tessarel://app#x", true},
        {"tessarel://app.example/index.html", false},
        {"tessarel://app@evil/index.html", false},
        {"tessarel://app:8080/index.html", false},
        {"tessarel://apps/index.html", false},
        {"tessarel://other/index.html", false},
        {"http://app/index.html", false},
        {"https://example.com/?tessarel://app/", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& [uri, expected] : cases) {
        EXPECT_EQ(is_same_origin(uri, "tessarel://app"), expected) << uri;
    }
}

TEST(IsSameOrigin, DevServerOriginKeepsItsPort) {
    EXPECT_TRUE(is_same_origin("http://127.0.0.1:1420/", "http://127.0.0.1:1420"));
    EXPECT_FALSE(is_same_origin("http://127.0.0.1:14200/", "http://127.0.0.1:1420"));
    EXPECT_FALSE(is_same_origin("http://127.0.0.1/", "http://127.0.0.1:1420"));
}

// "/" counts as the page, but the bare origin with no path does not. A query or fragment after the
// page is accepted, while a trailing slash, another path, and about:, data: or empty URIs are
// refused.
TEST(IsAppPage, AcceptsOnlyThePageItself) {
    const std::pair<std::string_view, bool> cases[] = {
        {"tessarel://app/index.html", true},
        {"tessarel://app/", true},
        {"tessarel://app/index.html#top", true},
        {"tessarel://app/?x=1", true},
        {"tessarel://app", false},
        {"tessarel://app/index.html/", false},
        {"tessarel://app/other.html", false},
        {"tessarel://app/.answers/0123", false},
        {"tessarel://app.evil/index.html", false},
        {"about:blank", false},
        {"about:srcdoc", false},
        {"data:text/html,x", false},
        {"", false},
    };
    for (const auto& [uri, expected] : cases) {
        EXPECT_EQ(is_app_page(uri, "tessarel://app", "/index.html"), expected) << uri;
    }
}

}  // namespace
}  // namespace tessarel::host::bridge
