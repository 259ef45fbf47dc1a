/*
 * Supplies the page patterns and permission names for the application's capability. Grants are
 * derived from kAppCommands, so adding a command there also grants it to the windows and pages the
 * capability covers.
 */
#include "manifest/capability.h"

#include "build_settings.h"
#include "manifest/permissions.h"

namespace manifest {

std::vector<std::string> remote_url_patterns() {
    return {std::string("https://") + build_settings::kPanelHost, std::string("https://") + build_settings::kSecondHost,
            std::string("https://*.") + build_settings::kMakerDomain};
}

std::vector<std::string> granted_permissions() {
    std::vector<std::string> granted;
    for (std::string_view command : kAppCommands) granted.push_back(permission_identifier("allow", command));
    granted.emplace_back(kCoreDefaultPermission);
    return granted;
}

}  // namespace manifest
