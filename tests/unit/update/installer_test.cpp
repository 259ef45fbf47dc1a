// The installer's signature check and its start, on real files and processes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <vector>

#include "src/update/installer_signature.h"
#include "src/update/installer_start.h"
#include "src/update/update_folder.h"
#include "tests/unit/update/real_files.h"

namespace orvek {
namespace {

using namespace orvek::testing;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Makes a fresh Ed25519 key pair per call, so no private key has to be stored with the tests. The
// context is freed here; the key passes to the returned pointer.
Pkey new_key() {
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EXPECT_EQ(EVP_PKEY_keygen_init(ctx), 1);
    EXPECT_EQ(EVP_PKEY_keygen(ctx, &key), 1);
    EVP_PKEY_CTX_free(ctx);
    return Pkey(key);
}

std::string base64(const unsigned char* data, std::size_t size) {
    // Four characters for every three bytes begun, plus one for the NUL that EVP_EncodeBlock
    // writes. A 64-byte signature needs 4 * 22 + 1 = 89; the returned count leaves out the NUL, so
    // the resize cuts the text to 88.
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    text.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, static_cast<int>(size))));
    return text;
}

std::string public_key_text(EVP_PKEY* key) {
    unsigned char raw[32];
    // The size goes in as the buffer's capacity and comes back as the key's length, 32 bytes for
    // Ed25519.
    std::size_t size = sizeof raw;
    EXPECT_EQ(EVP_PKEY_get_raw_public_key(key, raw, &size), 1);
    return base64(raw, size);
}

std::string sign(EVP_PKEY* key, std::string_view message) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char signature[64];
    std::size_t size = sizeof signature;
    // Ed25519 does its own hashing, so the digest stays null, and the message must be signed in
    // one call rather than in updates.
    EXPECT_EQ(EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key), 1);
    EXPECT_EQ(EVP_DigestSign(ctx, signature, &size, reinterpret_cast<const unsigned char*>(message.data()),
                             message.size()), 1);
    EVP_MD_CTX_free(ctx);
    return base64(signature, size);
}

class InstallerSignature : public RealFiles {
protected:
    // Writes the content to a real file and checks it through a read-only descriptor, as the
    // installer's start does later. Each call truncates and rewrites the same file, so cases do
    // not affect each other.
    SignatureCheck check(std::string_view content, const std::optional<std::string>& signature,
                         std::vector<std::string_view> keys) {
        const fs::path file = base_ / "installer";
        write_file(file, content);
        const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        return check_installer_signature(fd.get(), fs::file_size(file), signature, keys);
    }
};

TEST_F(InstallerSignature, OnlyATrustedKeyOverTheWholeFileVerifies) {
    const Pkey trusted = new_key(), other = new_key();
    const std::string trusted_text = public_key_text(trusted.get()), other_text = public_key_text(other.get());
    const std::string installer(3 << 20, 'i');  // over several pages of the mapping
    const std::string good = sign(trusted.get(), installer);
    std::string changed = installer;
    // Flips one bit in the middle of the 3 MiB, far from both ends, so a check of only the first
    // or last part would miss it.
    changed[changed.size() / 2] ^= 1;
    std::string flipped = good;
    // Swaps the first character for another base64 letter, so the text still decodes to 64 bytes
    // and fails as a signature, not as base64.
    flipped[0] = flipped[0] == 'A' ? 'B' : 'A';

    struct Case {
        const char* what;
        // A reference, to spare a 3 MiB copy per case. Like the key views below, it relies on the
        // strings above outliving the table.
        const std::string& content;
        std::optional<std::string> signature;
        std::vector<std::string_view> keys;
        SignatureCheck expected;
    };
    // An empty key list is reported before a missing signature, and an empty signature counts as
    // invalid, not missing. The "short" case keeps 84 of 88 characters, which is still well-formed
    // base64 but gives only 63 bytes. In the last case "AAAA" decodes to 3 bytes and the other key
    // did not sign, so neither verifies.
    const Case cases[] = {
        {"genuine", installer, good, {trusted_text}, SignatureCheck::genuine},
        {"second key", installer, good, {other_text, trusted_text}, SignatureCheck::genuine},
        {"no key", installer, good, {}, SignatureCheck::no_trusted_key},
        {"no key, no signature", installer, std::nullopt, {}, SignatureCheck::no_trusted_key},
        {"no signature", installer, std::nullopt, {trusted_text}, SignatureCheck::missing},
        {"other key", installer, sign(other.get(), installer), {trusted_text}, SignatureCheck::invalid},
        {"one byte changed", changed, good, {trusted_text}, SignatureCheck::invalid},
        {"signature changed", installer, flipped, {trusted_text}, SignatureCheck::invalid},
        {"not base64", installer, "not a signature", {trusted_text}, SignatureCheck::invalid},
        {"short", installer, good.substr(0, 84), {trusted_text}, SignatureCheck::invalid},
        {"empty", installer, "", {trusted_text}, SignatureCheck::invalid},
        {"malformed key", installer, good, {"AAAA", other_text}, SignatureCheck::invalid},
    };
    for (const auto& c : cases) EXPECT_EQ(check(c.content, c.signature, c.keys), c.expected) << c.what;

    EXPECT_EQ(signature_failure_text(SignatureCheck::no_trusted_key), "no trusted update key");
    EXPECT_EQ(signature_failure_text(SignatureCheck::missing), "installer signature missing");
    EXPECT_EQ(signature_failure_text(SignatureCheck::invalid), "installer signature invalid");
}


// Install checks the file through its descriptor; whoever renames the folder aside and
// puts their own in its place before the start must not get their file run.
using InstallerStart = RealFiles;

TEST_F(InstallerStart, OnlyTheCheckedFileStartsWhenTheFolderIsSwappedAfterTheCheck) {
    require_root();
    // The marker lies outside the folder that gets swapped, so either script can write to it and
    // its text tells which one ran.
    const fs::path folder = base_ / "orvek-update-test", aside = base_ / "aside", marker = base_ / "marker";
    const Pkey key = new_key();
    const std::string key_text = public_key_text(key.get());
    // The script also echoes its arguments, so the marker shows what the start passed: nothing for
    // the AppImage, "/S /UPDATE /R" for the .exe.
    const std::string checked = "#!/bin/sh\necho checked \"$@\" > " + marker.string() + "\n";
    const std::string planted = "#!/bin/sh\necho planted > " + marker.string() + "\n";

    struct Case {
        const char* name;
        bool made_executable_here;  // an ".exe" is started as it is; an AppImage is made 0755
        const char* ran;
    };
    const Case cases[] = {{"Orvek.AppImage", false, "checked\n"}, {"Setup.exe", true, "checked /S /UPDATE /R\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = make_update_folder(folder.string());
        ASSERT_TRUE(made);
        // These two calls return an error when they fail and nothing when they succeed, hence
        // ASSERT_FALSE.
        ASSERT_FALSE(create_download(made->fd.get(), c.name));
        ASSERT_FALSE(append_download(made->fd.get(), c.name, bytes_of(checked)));
        // A new download has mode 0600, so the .exe, which the start does not make executable,
        // needs its mode set here.
        if (c.made_executable_here) {
            ASSERT_EQ(::chmod((folder / c.name).c_str(), 0755), 0);
        }

        // As install does it: the folder opened again, the download opened and verified.
        auto reopened = open_update_folder(made->path);
        ASSERT_TRUE(reopened);
        auto download = open_download(reopened->get(), c.name);
        ASSERT_TRUE(download);
        const std::vector<std::string_view> keys = {key_text};
        ASSERT_EQ(check_installer_signature(download->fd.get(), download->size, sign(key.get(), checked), keys),
                  SignatureCheck::genuine);

        // Between the check and the start: ours moved aside, another user's in its place.
        fs::rename(folder, aside);
        make_folder(folder, kOtherUser, 0777);
        write_file(folder / c.name, planted);
        ASSERT_EQ(::chown((folder / c.name).c_str(), kOtherUser, kOtherUser), 0);
        // The planted file must be runnable, or the test would pass merely because it could not be
        // executed.
        ASSERT_EQ(::chmod((folder / c.name).c_str(), 0755), 0);

        // The path now leads to the planted file, while the descriptor in the download still
        // refers to the checked one, moved aside with its folder.
        const auto started = start_installer(*download, made->path + "/" + c.name, installer_kind(c.name));
        const auto* child = std::get_if<Started>(&started);
        // The message is evaluated only if the assertion fails; on success std::get<StartFailed>
        // would throw.
        ASSERT_NE(child, nullptr) << std::get<StartFailed>(started).text;
        // Waiting for the child comes first, since the marker is complete only once the script has
        // ended.
        EXPECT_EQ(wait_for_exit(child->pid), 0);
        EXPECT_EQ(read_file(marker), c.ran);
        // Both folders must go before the next case, which makes and renames them under the same
        // names. A marker left behind could pass for the output of a script that never ran.
        fs::remove_all(folder);
        fs::remove_all(aside);
        fs::remove(marker);
    }
}

}  // namespace
}  // namespace orvek
