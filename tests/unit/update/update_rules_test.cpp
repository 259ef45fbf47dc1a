/*
 * Checks the rules behind an update: which installer file names are accepted and what kind they
 * name, how base64 chunks and fixed-size base64 values decode, and how progress becomes a
 * percentage and JSON. Most tests run a table of inputs through one function, with small helpers
 * folding success and failure into one string so that both fit the same column. The chunk decoder
 * is also compared with a slow symbol-by-symbol decoder written here, on random text and on long
 * runs broken by one other byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "src/update/installer_name.h"
#include "src/update/update_base64.h"
#include "src/update/update_progress.h"

namespace orvek {
namespace {

// Folds both outcomes into one string. The "error: " prefix cannot be mistaken for a cleaned name,
// because spaces and colons do not survive cleaning.
std::string cleaned(std::string_view filename) {
    auto result = clean_installer_name(filename);
    if (auto* bad = std::get_if<BadInstallerName>(&result)) return "error: " + bad->text;
    return std::get<std::string>(result);
}

// Both slash styles end a directory, and dots are stripped from the ends before the kind is
// judged. So ".exe" becomes "exe", which has no ending left and is refused as an unsupported kind,
// while "...." becomes empty and is refused as a bad name.
TEST(InstallerName, Cleaning) {
    // 124 letters and the four characters of ".deb" make 128, the greatest accepted length; the
    // row with one more "a" has 129 and is refused.
    const std::string longest = std::string(124, 'a') + ".deb";
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Users\\me\\Downloads\\Setup.exe", "Setup.exe"},
        {"/var/tmp/x/orvek.AppImage", "orvek.AppImage"},
        {"dir/sub\\last.msi", "last.msi"},
        {"Setup 2.exe", "Setup2.exe"},
        {"A.DEB", "A.DEB"},
        {"..deb", "error: unsupported installer kind"},
        {"...setup.deb...", "setup.deb"},
        {"ÿn\x01st\xc3\xa4ll;&|$(x).deb", "nstllx.deb"},
        {"", "error: bad installer name"},
        {"....", "error: bad installer name"},
        {"trailing/", "error: bad installer name"},
        {"setup.tar.gz", "error: unsupported installer kind"},
        {"setup.exe.txt", "error: unsupported installer kind"},
        {"exe", "error: unsupported installer kind"},
        {".exe", "error: unsupported installer kind"},
        {"a.exe", "a.exe"},
        {longest, longest},
        {"a" + longest, "error: bad installer name"},
        {"  " + longest + "  ", longest},  // length counts after cleaning
    };
    for (const auto& [filename, expected] : cases) EXPECT_EQ(cleaned(filename), expected) << filename;
}

TEST(InstallerName, KindByEndingInAnyCase) {
    const std::pair<std::string_view, InstallerKind> cases[] = {
        {"x.exe", InstallerKind::windows_setup}, {"X.EXE", InstallerKind::windows_setup},
        {"x.Msi", InstallerKind::windows_setup}, {"x.AppImage", InstallerKind::appimage},
        {"x.APPIMAGE", InstallerKind::appimage}, {"x.deb", InstallerKind::package},
        {"x.DEB", InstallerKind::package},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(installer_kind(name), kind) << name;
}

// An empty result and a failure stay distinct: text such as "Q" holds only six bits, so it decodes
// to no bytes without being an error.
std::string decoded(std::string_view text) {
    const auto bytes = decode_chunk_base64(text);
    if (!bytes) return "<bad>";
    return std::string(bytes->begin(), bytes->end());
}

TEST(ChunkBase64, DecodesByItsOwnRules) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"QUJD", "ABC"},
        {"QUI=", "AB"},
        {"QUI", "AB"},
        {"QQ", "A"},
        {"QQ==", "A"},
        {"Q", ""},
        {"", ""},
        {"QU JD", "ABC"},
        {"Q\r\nU\tJ D\n", "ABC"},
        {"QUJDREVG", "ABCDEF"},
        {"QUI=QUJD", "AB"},       // the first "=" ends it
        {"QUJD=-*\x80", "ABC"},   // whatever follows
        {"=QUJD", ""},
        {"QUJ-", "<bad>"},
        {"QUJ_", "<bad>"},
        {"QU.D", "<bad>"},
        {"QUJD\x0b", "<bad>"},
        {"QUJD\xc3\xa4", "<bad>"},
        {"+/+/", "\xfb\xff\xbf"},
        {"QR==", "A"},  // left-over bits dropped without a check
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(decoded(text), expected) << text;
}

TEST(ChunkBase64, EverySymbolHasItsValue) {
    // The whole alphabet, in order, is 48 known bytes (as Python's base64 gives them).
    const std::string expected(
        "\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97\x61\x96\x9b\x71\xd7\x9f"
        "\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
        48);
    // 64 symbols of six bits make 384 bits, or 48 bytes. The first four, valued 0, 1, 2 and 3,
    // pack into 00 10 83. The expected string needs its explicit length because its first byte is
    // zero, where a plain C string would end.
    EXPECT_EQ(decoded("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"), expected);
}

// The chunk rule spelt out symbol by symbol: the reference for the decoder's fast path.
std::string decoded_by_the_rule(std::string_view text) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Sixteen bits are enough: at most six wait when a symbol adds six more, and older bits that
    // overflow at the top have already been written out.
    std::uint16_t accumulator = 0;
    // Number of bits held but not yet written; it runs through 0, 6, 4, 2 and back to 0 over each
    // group of four symbols.
    unsigned count = 0;
    std::string out;
    for (char c : text) {
        // Tested before the alphabet, so bytes after the first "=" are never looked at, even ones
        // that would otherwise be bad.
        if (c == '=') break;
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
        const auto value = kAlphabet.find(c);
        if (value == std::string_view::npos) return "<bad>";
        accumulator = static_cast<std::uint16_t>(accumulator * 64 + value);
        // With no bits waiting, one symbol cannot fill a byte. For "QU", Q is 16 and leaves six
        // bits; U is 20, giving 16 * 64 + 20 = 1044, and 1044 >> 4 is 65, the letter A, with four
        // bits left over.
        if (count < 2) {
            count += 6;
        } else {
            count -= 2;
            out.push_back(static_cast<char>(accumulator >> count));
        }
    }
    return out;
}

TEST(ChunkBase64, WholeGroupsDecodeAsSymbolBySymbol) {
    // Mostly symbols, with white space, "=" and bad bytes at every kind of offset.
    constexpr std::string_view kPool = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/ \n\r\t=-\x80";
    // The fixed seed and plain remainders give the same texts on every run, since the standard
    // fixes the output of mt19937 but not that of its distributions.
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 80, ' ');
        // Of the 135 pool entries 128 are symbols, so about one character in nineteen interrupts a
        // group.
        for (char& c : text) c = kPool[random() % kPool.size()];
        EXPECT_EQ(decoded(text), decoded_by_the_rule(text)) << text;
    }
    // Long runs of symbols go sixteen at a time: one other byte at every place of them.
    std::string run(100, ' ');
    // The remainder by 64 stays within the first copy of the alphabet, so the run itself holds
    // nothing but symbols.
    for (char& c : run) c = kPool[random() % 64];
    for (const char other : {' ', '\n', '=', '-', '\x80', '\0'}) {
        for (std::size_t at = 0; at < run.size(); ++at) {
            std::string text = run;
            // The count form of insert is what lets the zero byte go in as a character. Each
            // insertion also shifts the symbols after it by one place against any fixed block
            // size.
            text.insert(at, 1, other);
            EXPECT_EQ(decoded(text), decoded_by_the_rule(text)) << at << " " << text;
        }
    }
}

TEST(ExactBase64, OnlyCanonicalTextOfTheSize) {
    // 43 symbols carry 258 bits and 32 bytes need 256, so the last symbol has two spare bits that
    // must be zero: E (000100) passes and B (000001) fails. For 64 bytes, 86 symbols leave four
    // spare bits, so Q (010000) passes and R (010001) fails.
    const std::string key(43, 'A');
    const std::tuple<std::string, std::size_t, bool> cases[] = {
        {key + "=", 32, true},
        {std::string(42, 'A') + "E=", 32, true},
        {std::string(42, 'A') + "B=", 32, false},  // unused bits set
        {key, 32, false},                           // padding required
        {key + "==", 32, false},
        {" " + key + "=", 32, false},
        {std::string(42, 'A') + "-=", 32, false},
        {std::string(86, 'A') + "==", 64, true},
        {std::string(86, 'A') + "Q=", 64, false},
        {std::string(85, 'A') + "Q==", 64, true},
        {std::string(85, 'A') + "R==", 64, false},
        {"QUJD", 3, true},
        {"QUI=", 3, false},
    };
    for (const auto& [text, size, valid] : cases)
        EXPECT_EQ(decode_base64_exact(text, size).has_value(), valid) << text << " / " << size;
    // The table checks only acceptance; this line checks the bytes themselves.
    EXPECT_EQ(*decode_base64_exact("QUJD", 3), (std::vector<std::uint8_t>{'A', 'B', 'C'}));
}

TEST(UpdatePercent, RoundsHalfAwayAndCaps) {
    // The largest values catch a percentage computed as received * 100 in 64 bits, which would
    // wrap around.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // Halves round up: 1 of 8 is 12.5 and gives 13, 1 of 200 is 0.5 and gives 1, but 1 of 201
    // falls just short and gives 0. More than the total is capped at 100, and a total of zero
    // gives -1 whatever was received.
    const std::tuple<std::uint64_t, std::uint64_t, std::int32_t> cases[] = {
        {1, 3, 33}, {2, 3, 67}, {1, 8, 13}, {5, 4, 100}, {3, 3, 100}, {0, 3, 0}, {0, 0, -1},
        {7, 0, -1}, {1, 200, 1}, {1, 201, 0}, {kMax, 1, 100}, {kMax / 2, kMax, 50},
    };
    for (const auto& [received, total, percent] : cases)
        EXPECT_EQ(update_percent(received, total), percent) << received << " of " << total;
}

TEST(UpdateProgress, CompactJsonInFieldOrder) {
    // The largest 64-bit count must print in full as an unsigned integer. The expected order is
    // not alphabetical, so a JSON type that sorts its keys would fail here.
    EXPECT_EQ(to_json(UpdateProgress{18446744073709551615ULL, 4, 100}).dump(),
              R"({"received":18446744073709551615,"total":4,"percent":100})");
    EXPECT_EQ(to_json(UpdateProgress{1, 0, -1}).dump(), R"({"received":1,"total":0,"percent":-1})");
}

}  // namespace
}  // namespace orvek
