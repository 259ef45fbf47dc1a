// Pure rules of the window commands: operation names, sizes, labels, titles and the
// address check of a further window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "weburl/url.h"

namespace orvek {

enum class WindowOp { size, close, front, framed, frameless, maximize, fullscreen };

// The operation named exactly (case-sensitive) `name`, or nothing.
std::optional<WindowOp> parse_window_op(std::string_view name);

struct InnerSize {
    double width;
    double height;
    bool operator==(const InnerSize&) const = default;
};

// "size" of orvek_window_ctl: defaults 1280 x 800, clamped to 320..7680 x 240..4320.
InnerSize resized_window_size(std::optional<double> width, std::optional<double> height);

// A new window of orvek_open_window: defaults 1280 x 800, clamped to 480..7680 x 360..4320.
InnerSize new_window_size(std::optional<double> width, std::optional<double> height);

inline constexpr std::string_view kFurtherWindowLabel = "orvek-game";
inline constexpr std::size_t kMaxLabelLength = 48;
// The maker's name in Persian script.
inline constexpr std::string_view kFurtherWindowTitle = "اورک";

// Keeps ASCII letters, digits, "_" and "-" (at most 48); an empty result, or no label,
// gives "orvek-game".
std::string further_window_label(std::optional<std::string_view> label);

// What orvek_open_window does with a filtered label. The main window's label belongs to
// the window that start-up builds: while it is open it comes to the front, and no page
// ever builds another window of that label, which would pass the main window's checks.
enum class LabelUse { bring_to_front, build, refuse };
LabelUse further_window_label_use(std::string_view label, bool window_open);
inline constexpr std::string_view kReservedLabelRefused = "orvek_open_window: reserved label";

// The given title unchanged (empty included), else the maker's name.
std::string further_window_title(std::optional<std::string_view> title);

// Where a further window may go: the panel start address and the page, both parsed.
struct FurtherWindowAddress {
    weburl::Url panel;
    weburl::Url page;
};

// Checks `url` against the panel address in the command's order; the failure is the
// command's error text.
std::variant<FurtherWindowAddress, std::string> check_further_window_address(std::string_view panel_address,
                                                                              std::string_view url);

}  // namespace orvek
