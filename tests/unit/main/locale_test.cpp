#include <gtest/gtest.h>

#include "src/main/app_title.h"
#include "src/main/boot_language.h"
#include "tests/unit/main/fake_env.h"

namespace orvek {
namespace {

using Vars = std::map<std::string, std::string>;
constexpr std::string_view kPersian = kPersianTitle;
constexpr std::string_view kLatin = kLatinTitle;

struct TitleCase {
    Vars vars;
    std::string_view title;
};

TEST(AppTitle, FollowsLocaleAndLanguage) {
    const TitleCase cases[] = {
        {{}, kLatin},
        {{{"LANG", "fa_IR.UTF-8"}}, kPersian},
        {{{"LANG", "fa_IR.UTF-8"}, {"LANGUAGE", "en"}}, kLatin},
        {{{"LC_ALL", "C"}, {"LANGUAGE", "fa"}}, kLatin},
        {{{"LC_ALL", "POSIX"}, {"LANGUAGE", "fa"}}, kLatin},
        {{{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "fa"}}, kLatin},
        {{{"LC_ALL", "c"}, {"LANGUAGE", "fa"}}, kPersian},
        {{{"LANGUAGE", "fa"}}, kLatin},
        {{{"LC_ALL", "   "}, {"LANG", "fa"}}, kPersian},
        {{{"LC_MESSAGES", "C.UTF-8"}, {"LANG", "fa_IR"}}, kLatin},
        {{{"LANGUAGE", ":fa:en"}, {"LANG", "en_US.UTF-8"}}, kPersian},
        {{{"LANGUAGE", "en:fa"}, {"LANG", "fa_IR.UTF-8"}}, kLatin},
        {{{"LANGUAGE", " : "}, {"LANG", "fa_IR"}}, kPersian},
        {{{"LC_ALL", "\u2003fa_IR\u00a0"}}, kPersian},  // Unicode white space is trimmed
        {{{"LC_ALL", "\t\v\f\r\n fa"}}, kPersian},         // so are the ASCII ones
        {{{"LC_ALL", "\x1f" "fa"}}, kLatin},               // a separator control is no white space
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& [k, v] : c.vars) shown += k + "=" + v + " ";
        EXPECT_EQ(localized_app_title(testing::fake_env(c.vars)), c.title) << shown;
    }
}

TEST(AppTitle, PersianTags) {
    for (const char* tag : {"FA", "fa-AF", "fa_IR.UTF-8", "Per", "prs", "pes", "fas", " fa ", "fa@latin"})
        EXPECT_TRUE(is_persian_locale(tag)) << tag;
    for (const char* tag : {"farsi", "ps", "_fa", "", "  ", "en", "f", "pe"}) EXPECT_FALSE(is_persian_locale(tag)) << tag;
}

struct BootCase {
    Vars vars;
    std::string_view language;
};

TEST(BootLanguage, FirstTwoLetterCode) {
    const BootCase cases[] = {
        {{{"LANG", "fa_IR.UTF-8"}}, "fa"},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LC_ALL", "ckb_IQ"}, {"LANG", "en_US"}}, "en"},
        {{{"LANG", "EN"}}, "en"},
        {{{"LC_ALL", ""}}, ""},
        {{{"LANG", " fa_IR"}}, ""},  // not trimmed: " fa" is three bytes
        {{{"LC_MESSAGES", "pt-BR"}, {"LANG", "fa"}}, "pt"},
        {{{"LC_ALL", "sr@latin"}}, "sr"},
        {{{"LANGUAGE", "fa"}}, ""},  // LANGUAGE is not read
        {{{"LANG", "\u00c9S_ES"}}, ""},  // lower-cased by Unicode rules, still three bytes
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& [k, v] : c.vars) shown += k + "=" + v + " ";
        EXPECT_EQ(boot_language(testing::fake_env(c.vars)), c.language) << shown;
    }
}

}  // namespace
}  // namespace orvek
