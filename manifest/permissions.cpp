/*
 * Derives permission names and entries from kAppCommands, so the table alone decides which
 * permissions exist.
 */
#include "manifest/permissions.h"

namespace manifest {

std::string permission_identifier(std::string_view prefix, std::string_view command) {
    std::string id(prefix);
    id += '-';
    // "allow" with tts_speak gives allow-tts-speak; names differing only in "_" against "-" would
    // collide.
    for (char c : command) id += c == '_' ? '-' : c;
    return id;
}

std::vector<PermissionEntry> app_permissions() {
    std::vector<PermissionEntry> entries;
    entries.reserve(kAppCommands.size() * 2);
    for (std::string_view command : kAppCommands) {
        entries.push_back({permission_identifier("allow", command), {std::string(command)}, {}});
        entries.push_back({permission_identifier("deny", command), {}, {std::string(command)}});
    }
    return entries;
}

}  // namespace manifest
