#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "manifest/capability.h"
#include "manifest/permissions.h"

namespace manifest {
namespace {

TEST(Permissions, FortyIdentifiersTwoPerCommand) {
    const auto entries = app_permissions();
    ASSERT_EQ(entries.size(), 40u);
    EXPECT_TRUE(std::is_sorted(kAppCommands.begin(), kAppCommands.end()));
    std::set<std::string> ids;
    for (const auto& e : entries) ids.insert(e.identifier);
    EXPECT_EQ(ids.size(), 40u);

    EXPECT_EQ(entries[0].identifier, "allow-mivo-devtools");
    EXPECT_EQ(entries[0].allow, std::vector<std::string>{"mivo_devtools"});
    EXPECT_TRUE(entries[0].deny.empty());
    EXPECT_EQ(entries[1].identifier, "deny-mivo-devtools");
    EXPECT_EQ(entries[1].deny, std::vector<std::string>{"mivo_devtools"});
    EXPECT_TRUE(entries[1].allow.empty());
    for (const char* id : {"allow-orvek-signin-forget-here", "deny-orvek-open-app-window", "allow-tts-stop",
                           "allow-orvek-update-chunk", "deny-mivo-set-options", "allow-orvek-window-ctl"})
        EXPECT_EQ(ids.count(id), 1u) << id;
}

TEST(Capability, GrantsEveryAllowAndCoreDefault) {
    const auto granted = granted_permissions();
    ASSERT_EQ(granted.size(), 21u);
    EXPECT_EQ(granted.back(), "core:default");
    EXPECT_TRUE(std::none_of(granted.begin(), granted.end(), [](const std::string& p) { return p.starts_with("deny-"); }));
    EXPECT_EQ(remote_url_patterns(),
              (std::vector<std::string>{"https://app.orvek.ir", "https://id.orvek.ir", "https://*.orvek.ir"}));
}

}  // namespace
}  // namespace manifest
