// Who the application is: identity, package information, configuration values.
#pragma once

#include <array>
#include <string_view>

namespace manifest {

inline constexpr std::string_view kProductName = "Orvek-lumaset";
inline constexpr std::string_view kVersion = "1.0.0";
inline constexpr std::string_view kIdentifier = "io.orvek.desktop.lumaset";

inline constexpr std::string_view kAuthors = "Orvek";
inline constexpr std::string_view kDescription = "Orvek desktop standalone \u2014 lumaset";
inline constexpr std::string_view kPackageName = "orvek_lumaset";

inline constexpr std::string_view kFrontendDist = "../dist-stub";
inline constexpr std::string_view kStubPageKey = "/index.html";

// Packaging only; at run time the embedded 32 x 32 pixels are the window icon.
inline constexpr std::array<std::string_view, 5> kBundleIcons = {
    "desktop-icons/32x32.png", "desktop-icons/128x128.png", "desktop-icons/128x128@2x.png",
    "desktop-icons/icon.png", "desktop-icons/icon.ico"};

}  // namespace manifest
