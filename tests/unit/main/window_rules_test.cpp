#include <gtest/gtest.h>

#include <limits>

#include "src/main/panel_address.h"
#include "src/main/window_rules.h"

namespace orvek {
namespace {

TEST(WindowOp, SevenNamesComparedExactly) {
    const std::pair<std::string_view, WindowOp> known[] = {
        {"size", WindowOp::size},       {"close", WindowOp::close},         {"front", WindowOp::front},
        {"framed", WindowOp::framed},   {"frameless", WindowOp::frameless}, {"maximize", WindowOp::maximize},
        {"fullscreen", WindowOp::fullscreen},
    };
    for (const auto& [name, op] : known) EXPECT_EQ(parse_window_op(name), op) << name;
    for (std::string_view other : {"Size", "Close", "", "size ", "minimize", "restore", "frame", "FULLSCREEN"})
        EXPECT_EQ(parse_window_op(other), std::nullopt) << '"' << other << '"';
}

TEST(WindowSize, DefaultsAndClamps) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> width, height;
        InnerSize resized, opened;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, {1280, 800}, {1280, 800}},
        {100, 10000, {320, 4320}, {480, 4320}},
        {7681, std::nullopt, {7680, 800}, {7680, 800}},
        {400, 300, {400, 300}, {480, 360}},
        {300, 200, {320, 240}, {480, 360}},
        {320, 240, {320, 240}, {480, 360}},
        {7680, 4320, {7680, 4320}, {7680, 4320}},
        {1000.5, 700.25, {1000.5, 700.25}, {1000.5, 700.25}},
        {-5, 0, {320, 240}, {480, 360}},
        {inf, -inf, {7680, 240}, {7680, 360}},
    };
    for (const auto& c : cases) {
        const auto shown = [](std::optional<double> v) { return v ? std::to_string(*v) : std::string("absent"); };
        EXPECT_EQ(resized_window_size(c.width, c.height), c.resized) << shown(c.width) << " x " << shown(c.height);
        EXPECT_EQ(new_window_size(c.width, c.height), c.opened) << shown(c.width) << " x " << shown(c.height);
    }
}

TEST(FurtherWindowLabel, KeepsAsciiWordCharactersUpToFortyEight) {
    const std::string sixty(60, 'x');
    const std::pair<std::optional<std::string_view>, std::string> cases[] = {
        {std::nullopt, "orvek-game"},
        {"a b/c.d", "abcd"},
        {"", "orvek-game"},
        {"///", "orvek-game"},
        {"اورک", "orvek-game"},
        {sixty, std::string(48, 'x')},
        {"orvek-vantry-x", "orvek-vantry-x"},
        {"private-", "private-"},
        {"Main_2", "Main_2"},
        {"é-x:y", "-xy"},
        {"main", "main"},
    };
    for (const auto& [label, expected] : cases)
        EXPECT_EQ(further_window_label(label), expected) << (label ? std::string(*label) : "absent");
    // The 48 kept characters are counted after dropping, not before.
    EXPECT_EQ(further_window_label(std::string(10, '/') + sixty), std::string(48, 'x'));
}

TEST(FurtherWindowLabel, MainIsNeverBuilt) {
    struct Case {
        std::string label;
        bool open;
        LabelUse use;
    };
    const Case cases[] = {
        {"main", true, LabelUse::bring_to_front},
        {"main", false, LabelUse::refuse},
        {further_window_label("m.a.i.n"), false, LabelUse::refuse},
        {"orvek-game", true, LabelUse::bring_to_front},
        {"orvek-game", false, LabelUse::build},
        {"Main", false, LabelUse::build},
        {"mainly", false, LabelUse::build},
        {"private-main", false, LabelUse::build},
    };
    for (const auto& c : cases) EXPECT_EQ(further_window_label_use(c.label, c.open), c.use) << c.label << ' ' << c.open;
}

TEST(FurtherWindowTitle, GivenTextElseMakersName) {
    EXPECT_EQ(further_window_title(std::nullopt), "\u0627\u0648\u0631\u06a9");
    EXPECT_EQ(further_window_title(""), "");
    EXPECT_EQ(further_window_title(" Game / 1 "), " Game / 1 ");
}

TEST(FurtherWindowAddress, ChecksInOrder) {
    const std::string panel = panel_start_address();
    const std::pair<std::string_view, std::string_view> refused[] = {
        {"app/other", "orvek_open_window: bad address"},
        {"/app/other", "orvek_open_window: bad address"},
        {"", "orvek_open_window: bad address"},
        {"https://", "orvek_open_window: bad address"},
        {"http://app.orvek.ir/app/x", "orvek_open_window: foreign host refused"},
        {"https://id.orvek.ir/app/x", "orvek_open_window: foreign host refused"},
        {"https://sub.app.orvek.ir/", "orvek_open_window: foreign host refused"},
        {"file:///app/x", "orvek_open_window: foreign host refused"},
        {"wss://app.orvek.ir/", "orvek_open_window: foreign host refused"},
        {"https://app.orvek.ir./x", "orvek_open_window: foreign host refused"},
    };
    for (const auto& [url, text] : refused) {
        const auto checked = check_further_window_address(panel, url);
        ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << url;
        EXPECT_EQ(std::get<std::string>(checked), text) << url;
    }
    const std::pair<std::string_view, std::string_view> accepted[] = {
        {"https://APP.ORVEK.IR/Game?x=1#f", "https://app.orvek.ir/Game?x=1#f"},
        {"https://app.orvek.ir:8443/g", "https://app.orvek.ir:8443/g"},
        {"https://user:pw@app.orvek.ir", "https://user:pw@app.orvek.ir/"},
    };
    for (const auto& [url, page] : accepted) {
        const auto checked = check_further_window_address(panel, url);
        ASSERT_TRUE(std::holds_alternative<FurtherWindowAddress>(checked)) << url;
        EXPECT_EQ(std::get<FurtherWindowAddress>(checked).page.href(), page);
        EXPECT_EQ(std::get<FurtherWindowAddress>(checked).panel.href(), panel);
    }
}

TEST(FurtherWindowAddress, PanelAddressIsCheckedFirst) {
    for (std::string_view panel : {"", "lumaset", "https://"}) {
        const auto checked = check_further_window_address(panel, "not a url");
        ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << panel;
        EXPECT_EQ(std::get<std::string>(checked), "orvek_open_window: no panel address");
    }
    // A panel address without a host admits no page at all.
    const auto hostless = check_further_window_address("data:text/plain,x", "https://app.orvek.ir/");
    ASSERT_TRUE(std::holds_alternative<std::string>(hostless));
    EXPECT_EQ(std::get<std::string>(hostless), "orvek_open_window: foreign host refused");
}

}  // namespace
}  // namespace orvek
