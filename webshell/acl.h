// The access policy: permissions, capabilities, and the table resolved from them once
// at start-up that decides every command call.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/error.h"
#include "weburl/pattern.h"
#include "weburl/url.h"

namespace webshell {

// Key of the application's own permission manifest. A grant without a "manifest:"
// prefix names a permission or set of this manifest.
inline constexpr std::string_view kAppManifestKey = "__app-acl__";

struct Permission {
    std::string identifier;
    std::vector<std::string> allow;  // command names
    std::vector<std::string> deny;
};

// A named group of permissions (or other sets). A member without ':' is one of the
// same manifest; "key:identifier" names one of another manifest.
struct PermissionSet {
    std::string identifier;
    std::vector<std::string> members;
};

struct PermissionManifest {
    std::string key;
    std::vector<Permission> permissions;
    std::vector<PermissionSet> sets;
};

// Which pages of which windows may use which permissions.
struct Capability {
    std::string identifier;
    bool local = false;                     // pages of the application's asset scheme
    std::vector<std::string> remote_urls;   // URL pattern constructor strings
    std::vector<std::string> windows;       // label globs
    std::vector<std::string> webviews;      // label globs
    std::vector<std::string> permissions;   // "allow-x", "core:default", ...
};

// One way a command may be called: from a local page, or from a remote page whose
// address the pattern accepts, in a window or web view whose label matches a glob.
struct Grant {
    bool local = false;
    std::optional<weburl::UrlPattern> remote;
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
};

// The calling page: local (the asset scheme) or remote with its current address.
struct PageOrigin {
    bool local = false;
    std::optional<weburl::Url> remote;
};

struct Caller {
    std::string_view window_label;
    std::string_view webview_label;
    const PageOrigin& origin;
};

// Compiles a remote URL pattern after the shell's preprocessing: an empty or missing
// search or hash becomes "*", an empty or missing pathname or "/" becomes "*".
Result<weburl::UrlPattern> compile_remote_pattern(std::string_view constructor_string);

class ResolvedTable {
public:
    // Resolves the capabilities' grants against the manifests. Fails on an unknown
    // permission or manifest, a set cycle, or a pattern that does not compile.
    static Result<ResolvedTable> resolve(const std::vector<PermissionManifest>& manifests,
                                         const std::vector<Capability>& capabilities);

    // True when the call is allowed: a grant for exactly this name matches the page and
    // the labels, and no matching denial exists.
    bool allows(std::string_view command, const Caller& caller) const;

    const std::map<std::string, std::vector<Grant>, std::less<>>& allowed() const { return allowed_; }
    const std::map<std::string, std::vector<Grant>, std::less<>>& denied() const { return denied_; }

private:
    std::map<std::string, std::vector<Grant>, std::less<>> allowed_;
    std::map<std::string, std::vector<Grant>, std::less<>> denied_;
};

// The access data the context carries: every manifest and the table built from them.
struct Authority {
    std::vector<PermissionManifest> manifests;
    ResolvedTable table;
};

// Builds the authority from the application's manifests and capabilities; the
// shell's core manifests are added to them.
Result<Authority> make_authority(std::vector<PermissionManifest> app_manifests,
                                 const std::vector<Capability>& capabilities);

// The shell's own manifests (events, window and web-view queries) and their default
// set, granted to an application as "core:default".
std::vector<PermissionManifest> core_manifests();
inline constexpr std::string_view kCoreDefault = "core:default";

// The refusal text of a call that the policy does not allow.
std::string not_allowed_text(std::string_view command);
// The answer to a granted call that no handler recognised.
std::string not_found_text(std::string_view command);

}  // namespace webshell
