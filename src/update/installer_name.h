// Pure rules of the self-update download's name: cleaning the page's file name and
// choosing how the installer is started.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace orvek {

inline constexpr std::size_t kMaxInstallerNameBytes = 128;

struct BadInstallerName {
    std::string text;  // the command's answer
};

// The last part of `filename` (after "/" or "\"), only [A-Za-z0-9._-] kept, dots
// stripped from both ends; 1 to 128 bytes, ending in a known installer kind.
std::variant<std::string, BadInstallerName> clean_installer_name(std::string_view filename);

enum class InstallerKind {
    windows_setup,  // ".exe" or ".msi": run with "/S", "/UPDATE", "/R"
    appimage,       // made executable, run with no arguments
    package,        // anything else (".deb"): handed to xdg-open
};

// By the ending, compared without regard to ASCII case.
InstallerKind installer_kind(std::string_view name);

}  // namespace orvek
