/*
 * Turns permission manifests and capabilities into two maps from command name to grants, one for
 * allowing and one for denying, and answers calls from them. Resolving takes one capability at a
 * time: it builds a grant for local pages and one per remote pattern, expands the permission names
 * through the manifests, and files the grants under each command those permissions list. The first
 * bad name or pattern ends the build with an error, so no partial table is handed out. A lookup
 * then needs only the command name and the caller, and a matching denial beats any allowance.
 */
#include "webshell/acl.h"

#include <functional>
#include <set>

#include "webshell/core_commands.h"

namespace webshell {

namespace {

// "key:identifier" splits at the last ':'; a bare identifier belongs to `home`.
std::pair<std::string, std::string> qualify(std::string_view name, std::string_view home) {
    // Manifest keys contain colons themselves, so the split must be at the last one:
    // "core:window:allow-title" gives the key "core:window" and the identifier "allow-title".
    // Splitting at the first would look for a manifest called "core".
    auto colon = name.rfind(':');
    if (colon == std::string_view::npos) return {std::string(home), std::string(name)};
    return {std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

// Expands permission names, following sets recursively. It stores pointers into the manifest
// vector and hands out pointers to its permissions, so that vector must outlive both the resolver
// and the collected results and must not be changed meanwhile.
class PermissionResolver {
public:
    explicit PermissionResolver(const std::vector<PermissionManifest>& manifests) {
        // When two manifests share a key, the later one replaces the earlier one entirely; they
        // are not merged.
        for (const auto& m : manifests) by_key_[m.key] = &m;
    }

    // Collects the permissions that `name` stands for; fails on unknown names and cycles.
    Failure collect(std::string_view name, std::string_view home, std::vector<const Permission*>& out) {
        auto [key, id] = qualify(name, home);
        auto manifest = by_key_.find(key);
        if (manifest == by_key_.end()) return Error("unknown permission manifest \"" + key + "\" in \"" + std::string(name) + "\"");
        const PermissionManifest& m = *manifest->second;
        // Permissions are searched before sets, so a permission hides a set with the same
        // identifier in the same manifest.
        for (const auto& p : m.permissions)
            if (p.identifier == id) {
                out.push_back(&p);
                return std::nullopt;
            }
        for (const auto& set : m.sets)
            if (set.identifier == id) {
                std::string full = key + ":" + id;
                // visiting_ holds the sets now being expanded, under their full names because
                // "default" occurs in several manifests. Meeting one that is already there means
                // it contains itself, directly or through others, and the recursion would not end.
                if (!visiting_.insert(full).second) return Error("permission set cycle at \"" + full + "\"");
                // Members are resolved with this set's manifest as their home, not the caller's:
                // "allow-listen" in the default set of "core:event" means that manifest's
                // permission, even when an application capability named the set.
                for (const auto& member : set.members)
                    if (auto failed = collect(member, key, out)) return failed;
                // Removing the name on the way out lets two sets share a third without a false
                // cycle report. The shared permissions are then collected twice, which resolve()
                // evens out. An error return skips this step, so a resolver is done after its
                // first failure.
                visiting_.erase(full);
                return std::nullopt;
            }
        return Error("unknown permission \"" + std::string(name) + "\"");
    }

private:
    std::map<std::string, const PermissionManifest*, std::less<>> by_key_;
    std::set<std::string> visiting_;
};

// An empty list matches nothing, so leaving out the globs never means "everywhere".
bool any_glob(const std::vector<std::string>& globs, std::string_view text) {
    for (const auto& g : globs)
        if (weburl::glob_match(g, text)) return true;
    return false;
}

// Local grants fit only local pages, and remote grants only remote pages with a known address that
// the pattern accepts.
bool grant_matches(const Grant& grant, const Caller& caller) {
    bool origin_fits = grant.local ? caller.origin.local
                                   : (!caller.origin.local && caller.origin.remote && grant.remote &&
                                      grant.remote->matches(*caller.origin.remote));
    if (!origin_fits) return false;
    // One matching label is enough. With windows {"main"} and no web view globs, every web view
    // inside the window "main" is covered; with both lists empty the grant matches no caller.
    return any_glob(grant.webviews, caller.webview_label) || any_glob(grant.windows, caller.window_label);
}

bool any_grant(const std::vector<Grant>& grants, const Caller& caller) {
    for (const auto& g : grants)
        if (grant_matches(g, caller)) return true;
    return false;
}

}  // namespace

Result<weburl::UrlPattern> compile_remote_pattern(std::string_view constructor_string) {
    std::string error;
    auto parsed = weburl::UrlPattern::compile(constructor_string, &error);
    if (!parsed) return Error("URL pattern \"" + std::string(constructor_string) + "\": " + error);
    std::array<std::optional<std::string>, weburl::UrlPattern::kCount> init;
    // The pattern is compiled once to split it into components, which are then edited and compiled
    // again.
    for (int c = 0; c < weburl::UrlPattern::kCount; ++c)
        init[c] = parsed->component(static_cast<weburl::UrlPattern::Component>(c));
    auto& path = init[weburl::UrlPattern::kPathname];
    if (path->empty() || *path == "/") path = "*";
    for (auto c : {weburl::UrlPattern::kSearch, weburl::UrlPattern::kHash})
        if (init[c]->empty()) init[c] = "*";
    auto widened = weburl::UrlPattern::compile(init, &error);
    if (!widened) return Error("URL pattern \"" + std::string(constructor_string) + "\": " + error);
    return std::move(*widened);
}

Result<ResolvedTable> ResolvedTable::resolve(const std::vector<PermissionManifest>& manifests,
                                             const std::vector<Capability>& capabilities) {
    ResolvedTable table;
    PermissionResolver resolver(manifests);
    for (const auto& cap : capabilities) {
        std::vector<Grant> grants;
        // These grants are shared by every command of the capability. One that is neither local
        // nor has remote URLs yields no grants: its names are still checked, but its commands get
        // empty lists, which match nobody.
        if (cap.local) grants.push_back(Grant{true, std::nullopt, cap.windows, cap.webviews});
        for (const auto& url : cap.remote_urls) {
            auto pattern = compile_remote_pattern(url);
            if (!pattern) return pattern.error();
            grants.push_back(Grant{false, std::move(*pattern), cap.windows, cap.webviews});
        }
        std::vector<const Permission*> permissions;
        for (const auto& name : cap.permissions)
            if (auto failed = resolver.collect(name, kAppManifestKey, permissions)) return *failed;

        // A command granted twice by one capability still gets its grants once.
        std::set<std::string> allowed_here, denied_here;
        // Duplicates are tracked per capability and separately for allow and deny. If two
        // permissions both allow "x", its grants are added once here, yet another capability
        // allowing "x" still adds its own.
        for (const Permission* p : permissions) {
            for (const auto& cmd : p->allow)
                if (allowed_here.insert(cmd).second)
                    table.allowed_[cmd].insert(table.allowed_[cmd].end(), grants.begin(), grants.end());
            for (const auto& cmd : p->deny)
                if (denied_here.insert(cmd).second)
                    table.denied_[cmd].insert(table.denied_[cmd].end(), grants.begin(), grants.end());
        }
    }
    return table;
}

bool ResolvedTable::allows(std::string_view command, const Caller& caller) const {
    // A denial applies only to callers that its own capability's grants match, but for those it
    // overrides allowances from all capabilities.
    if (auto denial = denied_.find(command); denial != denied_.end() && any_grant(denial->second, caller))
        return false;
    auto entry = allowed_.find(command);
    // A command without an entry is refused, so anything not granted explicitly is denied.
    return entry != allowed_.end() && any_grant(entry->second, caller);
}

Result<Authority> make_authority(std::vector<PermissionManifest> app_manifests,
                                 const std::vector<Capability>& capabilities) {
    // The core manifests go last, so they win if an application manifest uses one of their keys.
    for (auto& m : core_manifests()) app_manifests.push_back(std::move(m));
    auto table = ResolvedTable::resolve(app_manifests, capabilities);
    if (!table) return table.error();
    // The manifests can be moved now because the table owns copies of its command names and
    // grants; the resolver's pointers into the vector ended with resolve().
    return Authority{std::move(app_manifests), std::move(*table)};
}

std::vector<PermissionManifest> core_manifests() {
    namespace cc = core_command;
    auto allow = [](std::string id, std::string_view cmd) { return Permission{std::move(id), {std::string(cmd)}, {}}; };
    auto deny = [](std::string id, std::string_view cmd) { return Permission{std::move(id), {}, {std::string(cmd)}}; };

    PermissionManifest event{"core:event", {}, {}};
    // The first element spells out std::pair so that the list's type can be deduced; the others
    // convert to it. Each entry yields an "allow-" and a "deny-" permission.
    for (auto [name, cmd] : {std::pair{"listen", cc::kListen}, {"unlisten", cc::kUnlisten}}) {
        event.permissions.push_back(allow(std::string("allow-") + name, cmd));
        event.permissions.push_back(deny(std::string("deny-") + name, cmd));
    }
    event.sets.push_back({"default", {"allow-listen", "allow-unlisten"}});

    PermissionManifest window{"core:window", {}, {}};
    // Filled by the loop below, so a query added to that list joins the default set as well.
    PermissionSet window_default{"default", {}};
    for (auto [name, cmd] : {std::pair{"inner-size", cc::kInnerSize}, {"outer-size", cc::kOuterSize},
                             {"position", cc::kPosition}, {"is-maximized", cc::kIsMaximized},
                             {"is-fullscreen", cc::kIsFullscreen}, {"is-decorated", cc::kIsDecorated},
                             {"is-visible", cc::kIsVisible}, {"is-focused", cc::kIsFocused},
                             {"title", cc::kTitle}, {"scale-factor", cc::kScaleFactor}}) {
        window.permissions.push_back(allow(std::string("allow-") + name, cmd));
        window.permissions.push_back(deny(std::string("deny-") + name, cmd));
        window_default.members.push_back(std::string("allow-") + name);
    }
    window.sets.push_back(std::move(window_default));

    PermissionManifest webview{"core:webview", {}, {}};
    for (auto [name, cmd] : {std::pair{"size", cc::kWebviewSize}, {"zoom", cc::kWebviewZoom}}) {
        webview.permissions.push_back(allow(std::string("allow-") + name, cmd));
        webview.permissions.push_back(deny(std::string("deny-") + name, cmd));
    }
    webview.sets.push_back({"default", {"allow-size", "allow-zoom"}});

    // This manifest has no permissions of its own. Its members need full keys, since a bare
    // "default" would name this very set and be reported as a cycle.
    PermissionManifest core{"core", {}, {{"default", {"core:event:default", "core:window:default", "core:webview:default"}}}};
    return {std::move(event), std::move(window), std::move(webview), std::move(core)};
}

// allows() answers with a plain bool, so the text cannot tell an absent grant from a denial.
std::string not_allowed_text(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

std::string not_found_text(std::string_view command) {
    return "Command " + std::string(command) + " not found";
}

}  // namespace webshell
