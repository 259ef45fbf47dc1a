#include <gtest/gtest.h>

#include <array>
#include <string>

#include "manifest/app_context.h"
#include "manifest/identity.h"
#include "manifest/permissions.h"
#include "src/main/embedded_assets.h"

namespace manifest {
namespace {

const webshell::Context& context() {
    static const webshell::Context built = [] {
        const std::array assets = {EmbeddedAsset{kStubPageKey, orvek::stub_page_brotli()}};
        return build_app_context(assets);
    }();
    return built;
}

TEST(AppContext, IdentityAndPackage) {
    const auto& c = context();
    EXPECT_EQ(c.config.product_name, "Orvek-lumaset");
    EXPECT_EQ(c.config.version, "1.0.0");
    EXPECT_EQ(c.config.identifier, "io.orvek.desktop.lumaset");
    EXPECT_EQ(c.config.api_global, "__ORVEK__");
    EXPECT_EQ(c.package.version.major, 1u);
    EXPECT_EQ(c.package.version.minor, 0u);
    EXPECT_EQ(c.package.version.patch, 0u);
    EXPECT_TRUE(c.package.version.pre_release.empty());
    EXPECT_EQ(c.package.description.size(), 36u);
    EXPECT_EQ(c.package.package_name, "orvek_lumaset");
}

TEST(AppContext, WindowIconIsThirtyTwoSquareRgba) {
    const auto& icon = context().default_icon;
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 32);
    ASSERT_EQ(icon->height, 32);
    ASSERT_EQ(icon->rgba.size(), 4096u);
    for (std::size_t corner : {0u, 31u, 31u * 32u, 32u * 32u - 1u}) EXPECT_EQ(icon->rgba[corner * 4 + 3], 0) << corner;
    const std::size_t centre = (16 * 32 + 16) * 4;
    EXPECT_EQ(icon->rgba[centre], 0x16);
    EXPECT_EQ(icon->rgba[centre + 1], 0x72);
    EXPECT_EQ(icon->rgba[centre + 2], 0xCE);
    EXPECT_EQ(icon->rgba[centre + 3], 0xFF);
}

TEST(AppContext, StubPageIsTheOnlyAsset) {
    const auto& assets = context().assets;
    EXPECT_EQ(assets.size(), 1u);
    const auto page = assets.get("/index.html");
    ASSERT_TRUE(page) << page.error().text();
    const std::string html(page->begin(), page->end());
    EXPECT_TRUE(html.starts_with("<!doctype html>\n<!--"));
    EXPECT_NE(html.find("<html><body></body></html>"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_TRUE(assets.get("index.html"));
}

struct AccessCase {
    std::string command;
    std::string window;
    std::optional<std::string> page;  // absent: the local stub page
    bool allowed;
};

TEST(AppContext, AccessPolicy) {
    const AccessCase cases[] = {
        {"tts_stop", "main", "https://app.orvek.ir/app/lumaset", true},
        {"tts_stop", "main", "http://app.orvek.ir/app/lumaset", false},
        {"tts_stop", "main", "https://id.orvek.ir/x", true},
        {"tts_stop", "main", "https://a.b.c.orvek.ir/x?q#f", true},
        {"tts_stop", "main", "https://orvek.ir/", false},
        {"tts_stop", "main", "https://evil.example/?h=app.orvek.ir", false},
        {"tts_stop", "main", "https://app.orvek.ir.evil.example/", false},
        {"tts_stop", "Main", "https://app.orvek.ir/", false},
        {"tts_stop", "orvek-game", "https://app.orvek.ir/", false},
        {"tts_stop", "orvek-vantry-anything at all", "https://app.orvek.ir/", true},
        {"tts_stop", "private-", "https://app.orvek.ir/", true},
        {"TTS_STOP", "main", "https://app.orvek.ir/", false},
        {"tts_stop ", "main", "https://app.orvek.ir/", false},
        {"tts_sto", "main", "https://app.orvek.ir/", false},
        {"mivo_devtools", "main", "https://app.orvek.ir/", true},
        {"orvek_window_ctl", "main", std::nullopt, true},
        {"orvek_signin_forget_here", "private-x", std::nullopt, true},
    };
    const auto& table = context().authority.table;
    for (const auto& c : cases) {
        webshell::PageOrigin origin;
        origin.local = !c.page;
        if (c.page) origin.remote = weburl::parse(*c.page);
        const webshell::Caller caller{c.window, c.window, origin};
        EXPECT_EQ(table.allows(c.command, caller), c.allowed) << c.command << " from " << c.window << " on "
                                                              << c.page.value_or("(local)");
    }
}

TEST(AppContext, ResolvedTableHasFourGrantsPerAppCommand) {
    const auto& table = context().authority.table;
    EXPECT_TRUE(table.denied().empty());
    for (std::string_view command : kAppCommands) {
        const auto found = table.allowed().find(command);
        ASSERT_NE(found, table.allowed().end()) << command;
        ASSERT_EQ(found->second.size(), 4u) << command;
        EXPECT_TRUE(found->second[0].local);
        for (const auto& grant : found->second) {
            EXPECT_EQ(grant.windows, (std::vector<std::string>{"main", "orvek-vantry-*", "private-*"}));
            EXPECT_TRUE(grant.webviews.empty());
        }
    }
}

}  // namespace
}  // namespace manifest
