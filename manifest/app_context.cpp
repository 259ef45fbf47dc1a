/*
 * Gathers the manifest constants, the permission lists and the embedded icon and assets into one
 * webshell::Context. The small helpers each convert one part to the shell's own type, and
 * build_app_context joins them. A version or access policy that is rejected goes to unwrap_failed,
 * which prints the reason and aborts, so the caller never receives a partly built context.
 */
#include "manifest/app_context.h"

#include <cstdio>
#include <cstdlib>

#include "embedded/window_icon.h"
#include "manifest/capability.h"
#include "manifest/identity.h"
#include "manifest/permissions.h"

namespace manifest {
namespace {

[[noreturn]] void unwrap_failed(std::string_view what, std::string_view why) {
    // A string_view need not end in a null byte, so each length is passed along with its pointer.
    std::fprintf(stderr, "called unwrap on a failed %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(why.size()), why.data());
    std::abort();
}

webshell::Config config() {
    webshell::Config c;
    c.product_name = kProductName;
    c.version = kVersion;
    c.identifier = kIdentifier;
    c.api_global = kScriptApiGlobal;
    return c;
}

webshell::PackageInfo package_info() {
    auto version = webshell::SemVer::parse(kVersion);
    if (!version) unwrap_failed("version", kVersion);
    return {std::string(kProductName), *version, std::string(kAuthors), std::string(kDescription),
            std::string(kPackageName)};
}

webshell::PermissionManifest app_manifest() {
    webshell::PermissionManifest m;
    m.key = webshell::kAppManifestKey;
    // The returned vector is a temporary that lives until the loop ends, so its strings can be
    // moved out.
    for (auto& entry : app_permissions())
        m.permissions.push_back({std::move(entry.identifier), std::move(entry.allow), std::move(entry.deny)});
    return m;
}

webshell::Capability capability() {
    webshell::Capability c;
    c.identifier = "main";
    c.local = true;
    c.remote_urls = remote_url_patterns();
    c.windows.assign(kWindowPatterns.begin(), kWindowPatterns.end());
    c.permissions = granted_permissions();
    return c;
}

webshell::Icon window_icon() {
    const auto pixels = embedded::window_icon();
    return {embedded::window_icon_width, embedded::window_icon_height, {pixels.begin(), pixels.end()}};
}

}  // namespace

webshell::Context build_app_context(std::span<const EmbeddedAsset> assets) {
    webshell::Context context;
    context.config = config();
    context.package = package_info();
    std::vector<webshell::PermissionManifest> manifests;
    manifests.push_back(app_manifest());
    // The granted names must match the manifest's identifiers; both come from
    // permission_identifier, except core:default, which app_manifest does not define.
    auto authority = webshell::make_authority(std::move(manifests), {capability()});
    if (!authority) unwrap_failed("access policy", authority.error().text());
    context.authority = std::move(authority).value();
    context.default_icon = window_icon();
    for (const auto& asset : assets) context.assets.add(std::string(asset.key), asset.brotli);
    return context;
}

}  // namespace manifest
