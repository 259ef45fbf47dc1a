/*
 * Turns what a page asks of a window into checked values: an operation, a size within limits, a
 * label of plain characters, a title and a pair of parsed addresses. The functions share no state
 * and touch no window, so the caller passes in what it knows, such as whether a window is open. A
 * label has to go through further_window_label before further_window_label_use judges it, because
 * the comparison there is exact.
 */
#include "src/main/window_rules.h"

#include <array>
#include <utility>

#include "src/main/main_panel_check.h"

namespace orvek {
namespace {

struct Range {
    double low;
    double high;
};

// Raise to the lower limit first, then cut to the upper one.
double clamp_to(double value, Range range) {
    // The negated test also catches NaN, which compares false with everything, and turns it into
    // the lower limit; written as value < range.low it would let NaN through both lines.
    if (!(value >= range.low)) return range.low;
    return value > range.high ? range.high : value;
}

constexpr double kDefaultWidth = 1280;
constexpr double kDefaultHeight = 800;
constexpr double kMaxWidth = 7680;
constexpr double kMaxHeight = 4320;

InnerSize sized(std::optional<double> width, std::optional<double> height, Range widths, Range heights) {
    // Each side takes its default before the clamp and on its own: width 100 without a height,
    // under the lower limits 320 and 240, gives 320 x 800.
    return {clamp_to(width.value_or(kDefaultWidth), widths), clamp_to(height.value_or(kDefaultHeight), heights)};
}

bool kept_in_label(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::optional<WindowOp> parse_window_op(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, WindowOp>, 7> kOps = {{
        {"size", WindowOp::size},
        {"close", WindowOp::close},
        {"front", WindowOp::front},
        {"framed", WindowOp::framed},
        {"frameless", WindowOp::frameless},
        {"maximize", WindowOp::maximize},
        {"fullscreen", WindowOp::fullscreen},
    }};
    for (const auto& [op_name, op] : kOps)
        if (op_name == name) return op;
    return std::nullopt;
}

InnerSize resized_window_size(std::optional<double> width, std::optional<double> height) {
    return sized(width, height, {320, kMaxWidth}, {240, kMaxHeight});
}

InnerSize new_window_size(std::optional<double> width, std::optional<double> height) {
    return sized(width, height, {480, kMaxWidth}, {360, kMaxHeight});
}

std::string further_window_label(std::optional<std::string_view> label) {
    std::string kept;
    // Bytes of non-ASCII characters are never kept, so a byte walk drops them whole.
    for (char c : label.value_or(kFurtherWindowLabel)) {
        if (!kept_in_label(c)) continue;
        kept += c;
        // Counts kept characters, not those read, so dropped ones use up none of the 48: "a b/c"
        // becomes "abc".
        if (kept.size() == kMaxLabelLength) break;
    }
    return kept.empty() ? std::string(kFurtherWindowLabel) : kept;
}

LabelUse further_window_label_use(std::string_view label, bool window_open) {
    if (window_open) return LabelUse::bring_to_front;
    return label == kMainWindowLabel ? LabelUse::refuse : LabelUse::build;
}

std::string further_window_title(std::optional<std::string_view> title) {
    return std::string(title.value_or(kFurtherWindowTitle));
}

std::variant<FurtherWindowAddress, std::string> check_further_window_address(std::string_view panel_address,
                                                                              std::string_view url) {
    auto panel = weburl::parse(panel_address);
    if (!panel) return std::string("orvek_open_window: no panel address");
    auto page = weburl::parse(url);
    if (!page) return std::string("orvek_open_window: bad address");
    // The https demand is on the page alone, and the host names must be equal, so a subdomain of
    // the panel's host is refused too.
    if (page->scheme() != "https" || !page->has_host() || !panel->has_host() || page->hostname() != panel->hostname())
        return std::string("orvek_open_window: foreign host refused");
    return FurtherWindowAddress{*std::move(panel), *std::move(page)};
}

}  // namespace orvek
