/*
 * Replays sequences of page-load events on a CommittedAddress and checks which address it reports
 * at the end. The address should be that of the document actually shown, not of one still loading.
 * Each case is a list of steps, and the single test turns each step into the matching call on a
 * fresh object.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "webshell/committed_address.h"

namespace {

enum class Kind { started, redirected, committed, failed, uri };

// The uri is read only for committed and uri steps; the helpers for the other kinds leave it
// empty.
struct Step {
    Kind kind;
    std::string uri;
};

// An empty optional means that nothing has been committed yet. It differs from an empty string,
// which is what remains after a commit whose address was empty.
struct Case {
    const char* name;
    std::vector<Step> steps;
    std::optional<std::string> address;
};

Step started() { return {Kind::started, ""}; }
Step redirected() { return {Kind::redirected, ""}; }
Step failed() { return {Kind::failed, ""}; }
Step committed(std::string uri) { return {Kind::committed, std::move(uri)}; }
Step uri(std::string u) { return {Kind::uri, std::move(u)}; }

constexpr const char* kPanel = "https://app.test/panel";
constexpr const char* kForeign = "https://foreign.test/page";

// A commit always sets the address. A plain address change is taken only when a document is
// committed, no load is pending and scheme, host and port match the committed address. An address
// of another origin counts as the sign of a new load even without a start, so after panel,
// foreign, panel#x the answer is still panel. A pending load ends by a commit, by a failure, or by
// the address returning to exactly the committed one; after that, panel?tab=2 is taken again.
const std::vector<Case> kCases = {
    {"nothing yet", {}, std::nullopt},
    {"first load in progress", {started(), uri(kPanel)}, std::nullopt},
    {"address seen before the first load reports its start", {uri(kPanel)}, std::nullopt},
    {"first load failed", {started(), uri(kPanel), failed(), uri("")}, std::nullopt},
    {"first commit", {started(), uri(kPanel), committed(kPanel)}, kPanel},
    {"local page commits like any other",
     {started(), uri("app://localhost/index.html"), committed("app://localhost/index.html"),
      uri("app://localhost/index.html#top")},
     "app://localhost/index.html#top"},

    {"foreign page loading the panel", {committed(kForeign), started(), uri(kPanel)}, kForeign},
    {"panel loading a foreign page", {committed(kPanel), started(), uri(kForeign)}, kPanel},
    {"address set by the request before the start",
     {committed(kForeign), uri(kPanel), started(), redirected()}, kForeign},
    {"redirects while pending",
     {committed(kForeign), started(), uri("https://app.test/a"), redirected(), uri(kPanel), redirected()}, kForeign},
    {"same-origin address while pending is not taken",
     {committed(kPanel), started(), uri("https://app.test/next"), uri("https://app.test/next#x")}, kPanel},
    {"commit after redirects",
     {committed(kForeign), started(), uri("https://app.test/a"), redirected(), uri(kPanel), committed(kPanel)}, kPanel},
    {"new document replaces the old", {committed(kPanel), started(), uri(kForeign), committed(kForeign)}, kForeign},

    {"failed load keeps the old document",
     {committed(kForeign), started(), uri(kPanel), failed(), uri(kForeign)}, kForeign},
    {"same-document change after a failed load",
     {committed(kPanel), started(), uri(kForeign), failed(), uri("https://app.test/panel#after")},
     "https://app.test/panel#after"},
    {"pending load dropped: back at the committed address",
     {committed(kPanel), started(), uri(kForeign), uri(kPanel), uri("https://app.test/panel?tab=2")},
     "https://app.test/panel?tab=2"},

    {"fragment change", {committed(kPanel), uri("https://app.test/panel#section")}, "https://app.test/panel#section"},
    {"history state push", {committed(kPanel), uri("https://app.test/other/path?q=1")}, "https://app.test/other/path?q=1"},
    {"history state changes in a row",
     {committed(kPanel), uri("https://app.test/a"), uri("https://app.test/b#c")}, "https://app.test/b#c"},
    {"unchanged address", {committed(kPanel), uri(kPanel)}, kPanel},
    {"another host is a new document", {committed(kPanel), uri(kForeign)}, kPanel},
    {"another host, then its commit", {committed(kPanel), uri(kForeign), committed(kForeign)}, kForeign},
    {"same-origin address after an unseen start is not taken",
     {committed(kPanel), uri(kForeign), uri("https://app.test/panel#x")}, kPanel},
    {"another scheme", {committed(kPanel), uri("http://app.test/panel")}, kPanel},
    {"another port", {committed(kPanel), uri("https://app.test:8443/panel")}, kPanel},
    {"sub-domain", {committed(kPanel), uri("https://x.app.test/panel")}, kPanel},
    {"unreadable address", {committed(kPanel), uri("")}, kPanel},
    {"unreadable committed address", {committed(""), uri(kPanel)}, ""},
};

TEST(CommittedAddress, FollowsTheCommittedDocument) {
    for (const auto& c : kCases) {
        // A new object for each case, since what it reports depends on all the events it has seen.
        webshell::CommittedAddress address;
        for (const auto& step : c.steps) {
            switch (step.kind) {
            case Kind::started: address.load_started(); break;
            case Kind::redirected: address.redirected(); break;
            case Kind::committed: address.committed(step.uri); break;
            case Kind::failed: address.failed_before_commit(); break;
            case Kind::uri: address.uri_changed(step.uri); break;
            }
        }
        // Only the final address is compared, so a rule about an intermediate state needs a case
        // that stops there.
        EXPECT_EQ(address.address(), c.address) << c.name;
    }
}

}  // namespace
