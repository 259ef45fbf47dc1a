/*
 * Packs text with Brotli, stores it in an asset table under a path and checks what comes back: the
 * unpacked bytes, or a failure for unknown paths and damaged data. The choice of MIME type from a
 * path's ending is tested separately.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include "webshell/assets.h"

namespace {

std::vector<std::uint8_t> compress(std::string_view text) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    // Holds the room available before the call and the number of bytes written after it, which is
    // why the buffer is cut to it below.
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                      reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

TEST(Assets, ServesDecompressedBytesByPath) {
    std::string page = "<!doctype html>" + std::string(100000, 'x');  // more than one output chunk
    auto packed = compress(page);
    webshell::Assets assets;
    assets.add("/index.html", packed);
    // The leading slash is optional when looking up, but letter case counts.
    for (auto key : {"/index.html", "index.html"}) {
        auto bytes = assets.get(key);
        ASSERT_TRUE(bytes.ok()) << key;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), page);
    }
    EXPECT_FALSE(assets.get("/missing.html").ok());
    EXPECT_FALSE(assets.get("/INDEX.html").ok());
}

TEST(Assets, CorruptDataFailsCleanly) {
    auto packed = compress("hello, assets");
    // Half a stream starts out valid and then ends early, so the decoder must treat running out of
    // input as an error and not return a partial page.
    std::vector<std::uint8_t> truncated(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
    std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13};
    webshell::Assets assets;
    assets.add("/truncated", truncated);
    assets.add("/garbage", garbage);
    EXPECT_FALSE(assets.get("/truncated").ok());
    EXPECT_FALSE(assets.get("/garbage").ok());
}

TEST(Assets, MimeTypeByEnding) {
    EXPECT_EQ(webshell::mime_type_for("/index.html"), "text/html");
    EXPECT_EQ(webshell::mime_type_for("/a/app.js"), "text/javascript");
    EXPECT_EQ(webshell::mime_type_for("/icon.png"), "image/png");
    EXPECT_EQ(webshell::mime_type_for("/blob"), "application/octet-stream");
}

}  // namespace
