#include <gtest/gtest.h>

#include "src/main/js_string_literal.h"
#include "src/main/page_scripts.h"
#include "tests/unit/main/js_literal_cases.h"

namespace orvek {
namespace {

TEST(JsStringLiteral, EscapesByTable) {
    for (const auto& c : testing::literal_cases()) EXPECT_EQ(quote_js_string(c.text), c.literal) << c.literal;
}

TEST(JsStringLiteral, MalformedUtf8BecomesReplacementCharacter) {
    EXPECT_EQ(quote_js_string("a\xff" "b"), "\"a\xEF\xBF\xBD" "b\"");
}

TEST(PageScripts, MainAndFurtherWindowPrefixes) {
    EXPECT_EQ(main_window_script("https://x/\"", "fa", "BODY"),
              "window.__OV_PANEL_URL=\"https://x/\\\"\";\nwindow.__OV_BOOT_LANG=\"fa\";\nBODY");
    EXPECT_EQ(main_window_script("u", "", ""), "window.__OV_PANEL_URL=\"u\";\nwindow.__OV_BOOT_LANG=\"\";\n");
    EXPECT_EQ(further_window_script("https://p/", "BODY"), "window.__OV_PANEL_URL=\"https://p/\";\nBODY");
}

}  // namespace
}  // namespace orvek
