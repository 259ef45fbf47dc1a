// Embedded assets: Brotli-compressed bytes in the binary, served decompressed on the
// application's own scheme.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/error.h"

namespace webshell {

class Assets {
public:
    // `key` is the path on the asset scheme, with its leading slash ("/index.html");
    // `brotli` must outlive the assets (embedded data does).
    void add(std::string key, std::span<const std::uint8_t> brotli);

    // The decompressed bytes of `key` ("/index.html"; "index.html" is read the same).
    // Fails for an unknown key or data that does not decompress.
    Result<std::vector<std::uint8_t>> get(std::string_view key) const;

    bool contains(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::map<std::string, std::span<const std::uint8_t>, std::less<>> entries_;
};

// The MIME type served for an asset path, by its ending.
std::string_view mime_type_for(std::string_view path);

}  // namespace webshell
