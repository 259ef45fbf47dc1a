/*
 * Reduces a file name to a plain name with a known ending, then picks the installer kind from that
 * ending. Both steps share one comparison that ignores ASCII case, so ".EXE" is treated alike in
 * each.
 */
#include "src/update/installer_name.h"

#include <array>

namespace orvek {
namespace {

constexpr std::array<std::string_view, 4> kKnownEndings = {".exe", ".msi", ".appimage", ".deb"};

bool is_kept(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `lower_ending` must already be lower case, since only `text` is folded.
bool ends_with_ascii_nocase(std::string_view text, std::string_view lower_ending) {
    if (text.size() < lower_ending.size()) return false;
    const std::string_view tail = text.substr(text.size() - lower_ending.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (ascii_lower(tail[i]) != lower_ending[i]) return false;
    return true;
}

}  // namespace

std::variant<std::string, BadInstallerName> clean_installer_name(std::string_view filename) {
    if (const auto slash = filename.find_last_of("/\\"); slash != std::string_view::npos)
        filename.remove_prefix(slash + 1);
    std::string name;
    for (char c : filename)
        if (is_kept(c)) name.push_back(c);
    // Dots are stripped after the filter, so those uncovered by a dropped character go too:
    // "C:\tmp\..Setup (1).exe." is cut to "..Setup (1).exe.", filtered to "..Setup1.exe." and ends
    // as "Setup1.exe".
    const auto first = name.find_first_not_of('.');
    if (first == std::string::npos) return BadInstallerName{"bad installer name"};
    name = name.substr(first, name.find_last_not_of('.') - first + 1);

    if (name.size() > kMaxInstallerNameBytes) return BadInstallerName{"bad installer name"};
    // A bare ".exe" has lost its dot by now and matches nothing, so an accepted name has at least
    // one character before its ending.
    for (std::string_view ending : kKnownEndings)
        if (ends_with_ascii_nocase(name, ending)) return name;
    return BadInstallerName{"unsupported installer kind"};
}

InstallerKind installer_kind(std::string_view name) {
    if (ends_with_ascii_nocase(name, ".exe") || ends_with_ascii_nocase(name, ".msi"))
        return InstallerKind::windows_setup;
    if (ends_with_ascii_nocase(name, ".appimage")) return InstallerKind::appimage;
    return InstallerKind::package;
}

}  // namespace orvek
