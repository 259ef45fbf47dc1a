#include <gtest/gtest.h>

#include "src/main/main_panel_check.h"

namespace orvek {
namespace {

TEST(MainPanelPage, SchemeHostAndLabel) {
    struct Case {
        std::optional<std::string_view> address;
        std::string_view label;
        bool expected;
    };
    const Case cases[] = {
        {"https://app.orvek.ir/app/lumaset?standalone=1", "main", true},
        {"https://APP.orvek.ir:444/other#x", "main", true},  // port, path, fragment not compared
        {"https://u:p@app.orvek.ir/", "main", true},
        {"http://app.orvek.ir/app/lumaset", "main", false},
        {"https://id.orvek.ir/", "main", false},
        {"https://x.app.orvek.ir/", "main", false},
        {"https://app.orvek.ir/", "Main", false},
        {"https://app.orvek.ir/", "orvek-vantry-1", false},
        {"https://app.orvek.ir/", "main ", false},
        {"webshell://localhost/index.html", "main", false},
        {"not a url", "main", false},
        {std::nullopt, "main", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_main_panel_page(c.address, c.label), c.expected)
            << (c.address ? *c.address : "(unreadable)") << " / " << c.label;
}

}  // namespace
}  // namespace orvek
