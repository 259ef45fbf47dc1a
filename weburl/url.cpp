/*
 * Reads the components of a parsed URL as slices of its serialised text, using offsets recorded at
 * parse time, and holds the public parse entry point. The accessors returning string_view point
 * into the Url's own string, so such a view must not outlive the Url or be used after it is
 * assigned to. Parsing itself is done on a record that is turned into a Url only on success.
 */
#include "weburl/url.h"

#include "weburl/parser.h"
#include "weburl/url_record.h"

namespace weburl {

std::string_view Url::scheme() const { return std::string_view(href_).substr(0, layout_.scheme_end); }

std::string_view Url::username() const {
    return std::string_view(href_).substr(layout_.username_begin, layout_.username_end - layout_.username_begin);
}

std::string_view Url::password() const {
    return std::string_view(href_).substr(layout_.password_begin, layout_.password_end - layout_.password_begin);
}

bool Url::has_host() const { return layout_.has_host; }

std::string_view Url::hostname() const {
    return std::string_view(href_).substr(layout_.host_begin, layout_.host_end - layout_.host_begin);
}

// Builds a new string instead of a slice, with the port taken from the layout's number.
std::string Url::host() const {
    std::string out(hostname());
    if (layout_.port) {
        out += ':';
        out += std::to_string(*layout_.port);
    }
    return out;
}

std::optional<std::uint16_t> Url::port() const { return layout_.port; }

std::string_view Url::pathname() const {
    return std::string_view(href_).substr(layout_.path_begin, layout_.path_end - layout_.path_begin);
}

bool Url::has_opaque_path() const { return layout_.opaque_path; }

std::optional<std::string_view> Url::query() const {
    if (!layout_.query_begin) return std::nullopt;
    // The fragment offset points behind the "#", so the query ends one before it. In "x:p?q#f" the
    // query begins at 4 and the fragment at 6, so the end is 5 and the slice is "q".
    const std::size_t end = layout_.fragment_begin ? *layout_.fragment_begin - 1 : href_.size();
    return std::string_view(href_).substr(*layout_.query_begin, end - *layout_.query_begin);
}

std::optional<std::string_view> Url::fragment() const {
    if (!layout_.fragment_begin) return std::nullopt;
    return std::string_view(href_).substr(*layout_.fragment_begin);
}

std::string_view Url::search() const {
    auto q = query();
    if (!q || q->empty()) return {};
    // Steps back one to include the "?": in the same example, 2 characters from index 3 give "?q".
    // A present but empty query has already returned "", although query() reports it as present.
    return std::string_view(href_).substr(*layout_.query_begin - 1, q->size() + 1);
}

std::string_view Url::hash() const {
    auto f = fragment();
    if (!f || f->empty()) return {};
    return std::string_view(href_).substr(*layout_.fragment_begin - 1);
}

bool Url::is_special() const { return detail::is_special_scheme(scheme()); }

std::string Url::origin() const {
    const std::string_view s = scheme();
    if (s == "blob") {
        // A blob URL's origin is that of the URL its path holds, for http(s) only:
        // file URLs have opaque origins anyway.
        auto inner = parse(pathname());
        // The recursion goes one level deep at most, because the inner URL must be http or https;
        // a blob inside a blob gives "null".
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
        return "null";
    }
    // "file" is not listed, so it falls through to "null" along with unknown schemes.
    if (s == "ftp" || s == "http" || s == "https" || s == "ws" || s == "wss") {
        return std::string(s) + "://" + host();
    }
    return "null";
}

// Leaves the error string untouched on success, so callers should look at the result rather than
// the text.
std::optional<Url> parse(std::string_view input, const Url* base, std::string* error) {
    detail::UrlRecord record;
    // No std::optional for the base record: zeroing its storage cost more than many
    // a parse does.
    detail::ParseOutcome outcome = detail::ParseOutcome::kFailure;
    if (base != nullptr) {
        // The base is unpacked into a record of its own, which lives only for the length of this
        // call to the parser.
        const detail::UrlRecord base_record = detail::to_record(*base);
        outcome = detail::basic_parse(input, &base_record, record);
    } else {
        outcome = detail::basic_parse(input, nullptr, record);
    }
    if (outcome == detail::ParseOutcome::kFailure) {
        // Without a base, a relative reference is a likely cause of failure, so the message
        // mentions it.
        if (error != nullptr) *error = base != nullptr ? "invalid URL" : "invalid or relative URL";
        return std::nullopt;
    }
    return detail::to_url(record);
}

}  // namespace weburl
