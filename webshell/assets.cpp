/*
 * Keeps Brotli-compressed assets in a table and unpacks one afresh at each get; nothing unpacked
 * is kept. Insertion and lookup pass through the same key normalisation, so both spellings of a
 * path meet at one entry. MIME types come from the path's ending alone, without a look at the
 * table or the bytes.
 */
#include "webshell/assets.h"

#include <brotli/decode.h>

#include <memory>

namespace webshell {

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

std::string normalized_key(std::string_view key) {
    return key.starts_with('/') ? std::string(key) : "/" + std::string(key);
}

}  // namespace

void Assets::add(std::string key, std::span<const std::uint8_t> brotli) {
    // Stores a view, not a copy; adding a key again replaces its earlier data.
    entries_[normalized_key(key)] = brotli;
}

bool Assets::contains(std::string_view key) const { return entries_.contains(normalized_key(key)); }

Result<std::vector<std::uint8_t>> Assets::get(std::string_view key) const {
    auto entry = entries_.find(normalized_key(key));
    if (entry == entries_.end()) return Error("no asset " + normalized_key(key));

    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return Error("cannot create a Brotli decoder");
    std::vector<std::uint8_t> out;
    std::size_t available_in = entry->second.size();
    const std::uint8_t* next_in = entry->second.data();
    std::uint8_t chunk[16384];
    while (true) {
        // The output buffer starts over each round while the input position carries on, so an
        // asset beyond 16384 bytes takes more than one round.
        std::size_t available_out = sizeof chunk;
        std::uint8_t* next_out = chunk;
        auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.insert(out.end(), chunk, next_out);
        if (status == BROTLI_DECODER_RESULT_SUCCESS) return out;
        if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        // The whole input is offered from the start, so a decoder that asks for more has cut-off
        // data; that fails just as corrupt data does.
        return Error("asset " + entry->first + " does not decompress");
    }
}

std::string_view mime_type_for(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html"},        {".htm", "text/html"},         {".js", "text/javascript"},
        {".mjs", "text/javascript"},   {".css", "text/css"},          {".json", "application/json"},
        {".svg", "image/svg+xml"},     {".png", "image/png"},         {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},       {".gif", "image/gif"},         {".webp", "image/webp"},
        {".ico", "image/x-icon"},      {".woff2", "font/woff2"},      {".woff", "font/woff"},
        {".txt", "text/plain"},        {".wasm", "application/wasm"},
    };
    // Case counts: "a.PNG" matches no ending and falls through to the general binary type.
    for (auto [ending, type] : kTypes)
        if (path.ends_with(ending)) return type;
    return "application/octet-stream";
}

}  // namespace webshell
