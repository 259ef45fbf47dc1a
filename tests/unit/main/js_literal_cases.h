// Texts and their expected JavaScript string literals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvek::testing {

// `literal` includes the enclosing quotes. Both fields are std::string so that a text can hold a
// NUL.
struct LiteralCase {
    std::string text;
    std::string literal;
};

inline std::vector<LiteralCase> literal_cases() {
    using namespace std::string_literals;
    return {
        {"", R"("")"},
        {"https://app.orvek.ir/app/lumaset?standalone=1&sv=1.0.0.15", R"("https://app.orvek.ir/app/lumaset?standalone=1&sv=1.0.0.15")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(a\b\\)", R"("a\\b\\\\")"},
        {"tab\there", R"("tab\there")"},
        {"cr\rlf\n", R"("cr\rlf\n")"},
        {"nul\0end"s, R"("nul\0end")"},
        {"nul\0"s "1"s, R"("nul\u{0}1")"},  // never a legacy octal escape
        {"bell\x07", R"("bell\u{7}")"},
        {"del\x7f", R"("del\u{7f}")"},
        {"zwj\u200dx", R"("zwj\u{200d}x")"},
        {"e\u0301", R"("e\u{301}")"},  // combining acute accent (grapheme extend)
        {"\u0644\u0648\u0645\u0627\u0633\u062a", "\"\u0644\u0648\u0645\u0627\u0633\u062a\""},
        {"it's", R"("it's")"},
        {"a b", R"("a b")"},
        {"nb\u00a0sp", R"("nb\u{a0}sp")"},
        {"ls\u2028ps\u2029", R"("ls\u{2028}ps\u{2029}")"},
        {"bom\ufeff", R"("bom\u{feff}")"},
        {"pua\ue000", R"("pua\u{e000}")"},
        {"unassigned\U000e0080", R"("unassigned\u{e0080}")"},
        {"emoji\U0001F600", "\"emoji\U0001F600\""},
        {"</script><!--", R"("</script><!--")"},
    };
}

}  // namespace orvek::testing
