/*
 * Builds an authority from a small app manifest and one capability, then asks its table whether a
 * command may run for a given window label, webview label and page origin. The helpers give a
 * working baseline; tests that need something else change a field or two of the capability and
 * build again. Later tests look at the resolved table itself, at inputs that must not resolve, at
 * URL patterns on their own and at the refusal texts. Building can fail, so the result is checked
 * with ok() before its table is used.
 */
#include <gtest/gtest.h>

#include "webshell/acl.h"
#include "webshell/core_commands.h"

namespace {

using webshell::Capability;
using webshell::PageOrigin;
using webshell::PermissionManifest;

// Each permission lists the commands it allows, then those it denies. Defining a permission grants
// nothing: "deny-do-thing" has no effect until a capability names it.
PermissionManifest app_manifest() {
    return {std::string(webshell::kAppManifestKey),
            {{"allow-do-thing", {"do_thing"}, {}},
             {"deny-do-thing", {}, {"do_thing"}},
             {"allow-other", {"other"}, {}}},
            {}};
}

// Shaped like a product's: local pages, an exact host, any sub-domain, three label globs.
Capability capability() {
    Capability cap;
    cap.identifier = "main";
    cap.local = true;
    // The wildcard entry covers sub-domains at any depth but not example.test itself, and it also
    // covers the two exact hosts.
    cap.remote_urls = {"https://app.example.test", "https://id.example.test", "https://*.example.test"};
    cap.windows = {"main", "vantry-*", "private-*"};
    // Bare names are looked up in the app manifest; a name from another manifest carries a prefix,
    // as in "loop:a" further down.
    cap.permissions = {"allow-do-thing", "allow-other", std::string(webshell::kCoreDefault)};
    return cap;
}

// Only the app manifest is passed in, yet kCoreDefault must resolve, so make_authority has to
// bring the core permissions itself. EXPECT_TRUE is used because ASSERT_TRUE returns without a
// value and does not compile in a function that returns one.
webshell::Authority authority() {
    auto built = webshell::make_authority({app_manifest()}, {capability()});
    EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error().text());
    return std::move(*built);
}

// Makes the origin of a page that is not local. The parse is checked here so that a mistyped
// address is reported as such and not only as a refused command.
PageOrigin remote(std::string_view address) {
    auto url = weburl::parse(address);
    EXPECT_TRUE(url.has_value()) << address;
    return PageOrigin{false, url};
}

struct Case {
    const char* command;
    const char* label;
    const char* page;  // "local" or an address
    bool allowed;
};

TEST(AccessDecision, FollowsCommandLabelAndOrigin) {
    const auto table = authority().table;
    // Each refused row differs from an allowed one in command, label or origin, so all three must
    // fit at once. A star in a label glob may stand for nothing, which is why "vantry-" and
    // "private-" are admitted, while "xmain" shows that "main" must match the whole label.
    const Case cases[] = {
        {"do_thing", "main", "https://app.example.test/panel?x=1#f", true},
        {"do_thing", "main", "https://app.example.test/", true},
        {"do_thing", "main", "https://app.example.test", true},
        {"do_thing", "main", "http://app.example.test/", false},        // not https
        {"do_thing", "main", "https://elsewhere.test/", false},         // another host
        {"do_thing", "main", "https://a.b.c.example.test/deep", true},  // any depth of sub-domain
        {"do_thing", "main", "https://example.test/", false},           // the bare domain
        {"do_thing", "main", "https://example.test.evil.test/", false},
        {"do_thing", "main", "local", true},
        {"do_thing", "Main", "https://app.example.test/", false},       // labels are case-sensitive
        {"do_thing", "vantry-", "https://app.example.test/", true},
        {"do_thing", "vantry-42-x", "https://app.example.test/", true},
        {"do_thing", "private-", "local", true},
        {"do_thing", "game", "https://app.example.test/", false},
        {"do_thing", "xmain", "https://app.example.test/", false},
        {"DO_THING", "main", "https://app.example.test/", false},       // names are exact
        {"do_thin", "main", "https://app.example.test/", false},
        {"unknown", "main", "local", false},
        {"other", "main", "https://id.example.test/x", true},
        {"core:event|listen", "main", "https://app.example.test/", true},
        {"core:window|title", "main", "local", true},
        {"core:event|listen", "game", "https://app.example.test/", false},
    };
    for (const auto& c : cases) {
        PageOrigin origin = std::string_view(c.page) == "local" ? PageOrigin{true, std::nullopt} : remote(c.page);
        // The same label serves as window and webview, so these rows do not depend on which of the
        // two admits the request.
        EXPECT_EQ(table.allows(c.command, {c.label, c.label, origin}), c.allowed)
            << c.command << " from " << c.label << " on " << c.page;
    }
}

// An origin that is neither local nor has a URL fits no grant, even though command and label do.
TEST(AccessDecision, PageWithoutAddressIsRefused) {
    const auto table = authority().table;
    EXPECT_FALSE(table.allows("do_thing", {"main", "main", PageOrigin{false, std::nullopt}}));
}

TEST(AccessDecision, GrantedDenialWins) {
    Capability cap = capability();
    // The matching allow permission is still granted by the baseline, so both apply to do_thing
    // and the denial has to win. The command "other" shows that the denial reaches no further than
    // the command it names.
    cap.permissions.push_back("deny-do-thing");
    auto built = webshell::make_authority({app_manifest()}, {cap});
    ASSERT_TRUE(built.ok());
    EXPECT_FALSE(built->table.allows("do_thing", {"main", "main", PageOrigin{true, std::nullopt}}));
    EXPECT_TRUE(built->table.allows("other", {"main", "main", PageOrigin{true, std::nullopt}}));
}

// The request names the window first and the webview second. With the window list empty, only the
// webview label can admit it, so a window called "main" no longer helps.
TEST(AccessDecision, WebviewGlobAdmitsWhenWindowGlobDoesNot) {
    Capability cap = capability();
    cap.windows = {};
    cap.webviews = {"main"};
    auto built = webshell::make_authority({app_manifest()}, {cap});
    ASSERT_TRUE(built.ok());
    EXPECT_TRUE(built->table.allows("do_thing", {"other-window", "main", PageOrigin{true, std::nullopt}}));
    EXPECT_FALSE(built->table.allows("do_thing", {"main", "other-view", PageOrigin{true, std::nullopt}}));
}

TEST(ResolvedTable, EntryHoldsLocalThenEachRemoteGrantOnce) {
    Capability cap = capability();
    cap.permissions.push_back("allow-do-thing");  // granted twice
    auto built = webshell::make_authority({app_manifest()}, {cap});
    ASSERT_TRUE(built.ok());
    const auto& grants = built->table.allowed().at("do_thing");
    // One local grant and one for each of the three remote URLs make four. The permission listed
    // twice must not add its grants again. The assertion stops the test here, before the entries
    // are indexed.
    ASSERT_EQ(grants.size(), 4u);
    EXPECT_TRUE(grants[0].local);
    for (std::size_t i = 1; i < grants.size(); ++i) EXPECT_TRUE(grants[i].remote.has_value());
    // The manifest defines a denial, but this capability does not grant it.
    EXPECT_TRUE(built->table.denied().empty());
}

TEST(ResolvedTable, CoreDefaultGrantsOnlyQueriesAndEvents) {
    const auto table = authority().table;
    for (const auto& [command, grants] : table.allowed()) {
        // The app's own commands share the table and are not subject to the naming rule below.
        if (!command.starts_with(webshell::kCorePrefix)) continue;
        bool query_or_event = command.starts_with("core:event|") || command.find("|is_") != std::string::npos ||
                              command.ends_with("size") || command.ends_with("position") ||
                              command.ends_with("title") || command.ends_with("scale_factor") ||
                              command.ends_with("zoom");
        EXPECT_TRUE(query_or_event) << command;
    }
    // The loop would also pass on a table with no core commands, so these two lines prove that the
    // core default was really resolved.
    EXPECT_TRUE(table.allowed().contains(webshell::core_command::kListen));
    EXPECT_TRUE(table.allowed().contains(webshell::core_command::kUnlisten));
}

TEST(ResolvedTable, RefusesWhatDoesNotResolve) {
    // Each row spoils one part of a capability that otherwise builds. The reason only labels a
    // failing row; it is not compared with the error returned.
    struct Bad {
        std::vector<std::string> permissions;
        std::vector<std::string> urls;
        const char* reason;
    } cases[] = {
        {{"allow-missing"}, {}, "unknown permission"},
        {{"nosuch:default"}, {}, "unknown manifest"},
        {{"loop:a"}, {}, "set cycle"},
        {{"allow-do-thing"}, {"https://app.example.test/:id(\\d+)"}, "pattern"},
    };
    // Set "a" contains "b" and "b" contains "a", so expanding either one would never end unless
    // the cycle is noticed.
    PermissionManifest loop{"loop", {}, {{"a", {"b"}}, {"b", {"a"}}}};
    for (const auto& c : cases) {
        Capability cap = capability();
        cap.permissions = c.permissions;
        cap.remote_urls = c.urls;
        auto built = webshell::make_authority({app_manifest(), loop}, {cap});
        EXPECT_FALSE(built.ok()) << c.reason;
    }
}

// A pattern with no path, or with just "/", accepts any path, while a written path must match
// exactly. Query and fragment are open in both cases. Scheme, host and port stay strict, so port
// 8443 does not match a pattern that leaves the port at the https default.
TEST(RemotePattern, OpensPathQueryAndFragmentOnly) {
    struct Row {
        const char* pattern;
        const char* url;
        bool matches;
    } rows[] = {
        {"https://app.example.test", "https://app.example.test/any/path?q=1#frag", true},
        {"https://app.example.test/", "https://app.example.test/deep/x", true},
        {"https://app.example.test", "http://app.example.test/", false},
        {"https://app.example.test", "https://app.example.test:8443/", false},
        {"https://app.example.test/fixed", "https://app.example.test/fixed?x#y", true},
        {"https://app.example.test/fixed", "https://app.example.test/other", false},
        {"https://*.example.test", "https://x.example.test/", true},
        {"https://*.example.test", "https://example.test/", false},
    };
    for (const auto& r : rows) {
        auto pattern = webshell::compile_remote_pattern(r.pattern);
        // Both results are asserted, not just expected, because they are dereferenced below.
        ASSERT_TRUE(pattern.ok()) << r.pattern;
        auto url = weburl::parse(r.url);
        ASSERT_TRUE(url.has_value()) << r.url;
        EXPECT_EQ(pattern->matches(*url), r.matches) << r.pattern << " vs " << r.url;
    }
}

// The full wording is pinned, with the command name put in as it is, without quotes.
TEST(AccessTexts, NameTheCommand) {
    EXPECT_EQ(webshell::not_allowed_text("tts_stop"), "Command tts_stop not allowed by ACL");
    EXPECT_EQ(webshell::not_found_text("mivo_devtools"), "Command mivo_devtools not found");
}

}  // namespace
