#include <gtest/gtest.h>

#include "src/main/panel_address.h"

namespace orvek {
namespace {

TEST(PanelAddress, BuiltFromThePanelHost) {
    EXPECT_EQ(panel_start_address(), "https://app.orvek.ir/app/lumaset?standalone=1&sv=1.0.0.15");
    EXPECT_EQ(panel_host(), "app.orvek.ir");
}

TEST(StartAddress, FirstArgumentOnlyWhenHttpsOnThePanelHost) {
    const std::string panel = panel_start_address();
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const Case cases[] = {
        {{"prog"}, panel},
        {{}, panel},
        {{"prog", "https://app.orvek.ir/app/x?y=1"}, "https://app.orvek.ir/app/x?y=1"},
        {{"prog", "https://app.orvek.ir:8443/a"}, "https://app.orvek.ir:8443/a"},
        {{"prog", "https://user:pw@app.orvek.ir/"}, "https://user:pw@app.orvek.ir/"},
        {{"prog", "HTTPS://APP.ORVEK.IR/App"}, "HTTPS://APP.ORVEK.IR/App"},  // kept as typed
        {{"prog", "https://app.orvek.ir/a b#f"}, "https://app.orvek.ir/a b#f"},
        {{"prog", "http://app.orvek.ir/app/x"}, panel},
        {{"prog", "https://id.orvek.ir/app/x"}, panel},
        {{"prog", "https://x.app.orvek.ir/"}, panel},
        {{"prog", "https://orvek.ir/"}, panel},
        {{"prog", "app/lumaset"}, panel},
        {{"prog", "--orvek-signout=now"}, panel},
        {{"prog", "junk", "https://app.orvek.ir/second"}, panel},
    };
    for (const auto& c : cases) {
        const std::string shown = c.args.size() > 1 ? c.args[1] : "(none)";
        EXPECT_EQ(choose_start_address(c.args), c.expected) << shown;
    }
}

}  // namespace
}  // namespace orvek
