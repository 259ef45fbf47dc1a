// What one 1 MiB chunk costs the main thread outside any web view: decoding its base64
// text and appending it to the download through the private folder. Prints the median and
// the longest of 64 chunks in milliseconds, as "decode_write_ms <median> <max>".

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "src/update/update_base64.h"
#include "src/update/update_folder.h"

namespace {

std::string encode(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[(group >> shift) & 63]);
    }
    return text;  // 1 MiB is not a multiple of 3: the last byte is left out, which is fine here
}

}  // namespace

int main() {
    char pattern[] = "/tmp/bench-update-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::string folder = std::string(pattern) + "/orvek-update";

    std::vector<std::uint8_t> bytes(1 << 20);
    std::mt19937 random(7);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    const std::string chunk = encode(bytes);

    constexpr int kChunks = 64;
    std::vector<double> times;
    auto made = orvek::make_update_folder(folder);
    if (!made || orvek::create_download(made->fd.get(), "bench.AppImage")) return 1;
    for (int i = 0; i < kChunks; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto decoded = orvek::decode_chunk_base64(chunk);
        auto dir = orvek::open_update_folder(made->path);
        if (!decoded || !dir || orvek::append_download(dir->get(), "bench.AppImage", *decoded)) return 1;
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        times.push_back(spent.count());
    }
    std::filesystem::remove_all(pattern);
    std::sort(times.begin(), times.end());
    std::printf("decode_write_ms %.3f %.3f\n", times[times.size() / 2], times.back());
}
