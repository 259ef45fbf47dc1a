// The update folder, its download file and the installer signature, on real files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "src/update/installer_signature.h"
#include "src/update/update_folder.h"

namespace orvek {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class UpdateFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/update-folder-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base_ = pattern;
        folder_ = (base_ / "orvek-update-test").string();
    }
    void TearDown() override { fs::remove_all(base_); }

    static void require_root() {
        if (::geteuid() != 0) GTEST_SKIP() << "planting another user's files needs root";
    }

    fs::path base_;
    std::string folder_;
};

TEST_F(UpdateFolder, PathCarriesTheUserInTheTemporaryDirectory) {
    const char* saved = std::getenv("TMPDIR");
    const std::string own = "orvek-update-" + std::to_string(::geteuid());
    ::setenv("TMPDIR", "/var/tmp/x", 1);
    EXPECT_EQ(update_folder_path(), "/var/tmp/x/" + own);
    ::setenv("TMPDIR", "", 1);
    EXPECT_EQ(update_folder_path(), own);  // set but empty: the working directory
    ::unsetenv("TMPDIR");
    EXPECT_EQ(update_folder_path(), "/tmp/" + own);
    if (saved != nullptr) ::setenv("TMPDIR", saved, 1);
}

TEST_F(UpdateFolder, CreatedPrivateWithParentsAndMadePrivateWhenFound) {
    const std::string nested = (base_ / "a" / "b" / "orvek-update-test").string();
    ASSERT_TRUE(make_update_folder(nested));
    EXPECT_EQ(mode_of(nested), 0700u);

    ASSERT_EQ(::mkdir(folder_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    ASSERT_TRUE(make_update_folder(folder_));
    EXPECT_EQ(mode_of(folder_), 0700u);

    const auto missing = open_update_folder((base_ / "absent").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), std::strerror(ENOENT));
}

TEST_F(UpdateFolder, RefusesWhatIsNotThisUsersOwnDirectory) {
    const fs::path elsewhere = base_ / "elsewhere";
    fs::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0755);
    fs::create_directory_symlink(elsewhere, folder_);
    const auto made = make_update_folder(folder_);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().text(), kFolderNotPrivate);
    const auto opened = open_update_folder(folder_);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text(), kFolderNotPrivate);
    EXPECT_EQ(mode_of(elsewhere), 0755u);  // not even its mode changed through the link

    fs::remove(folder_);
    write_file(folder_, "plain file");
    const auto on_file = make_update_folder(folder_);
    ASSERT_FALSE(on_file);
    EXPECT_EQ(on_file.error().text(), kFolderNotPrivate);
}

TEST_F(UpdateFolder, RefusesAFolderPlantedByAnotherUser) {
    require_root();
    ASSERT_EQ(::mkdir(folder_.c_str(), 0777), 0);
    ASSERT_EQ(::chown(folder_.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    const auto made = make_update_folder(folder_);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().text(), kFolderNotPrivate);
    EXPECT_EQ(mode_of(folder_), 0777u);
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(UpdateFolder, DownloadIsCreatedTruncatedAndAppended) {
    auto made = make_update_folder(folder_);
    ASSERT_TRUE(made);
    const UniqueFd folder = std::move(made->fd);
    const fs::path file = fs::path(folder_) / "Setup.AppImage";
    ASSERT_FALSE(create_download(folder.get(), "Setup.AppImage"));
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_FALSE(append_download(folder.get(), "Setup.AppImage", bytes_of("AB")));
    EXPECT_FALSE(append_download(folder.get(), "Setup.AppImage", bytes_of("")));
    EXPECT_FALSE(append_download(folder.get(), "Setup.AppImage", bytes_of("C")));
    EXPECT_EQ(read_file(file), "ABC");
    auto opened = open_download(folder.get(), "Setup.AppImage");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size, 3u);

    // A name used again starts empty and private, even after it was made executable.
    ::chmod(file.c_str(), 0755);
    ASSERT_FALSE(create_download(folder.get(), "Setup.AppImage"));
    EXPECT_EQ(read_file(file), "");
    EXPECT_EQ(mode_of(file), 0600u);

    // Appending never creates the file.
    const auto failed = append_download(folder.get(), "absent.deb", bytes_of("x"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text(), std::strerror(ENOENT));
    EXPECT_FALSE(fs::exists(fs::path(folder_) / "absent.deb"));
}

TEST_F(UpdateFolder, ALinkAsTheDownloadIsNotFollowed) {
    auto made = make_update_folder(folder_);
    ASSERT_TRUE(made);
    const UniqueFd folder = std::move(made->fd);
    const fs::path target = base_ / "victim";
    write_file(target, "precious");
    fs::create_symlink(target, fs::path(folder_) / "x.deb");
    const auto created = create_download(folder.get(), "x.deb");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->text(), std::strerror(ELOOP));
    const auto appended = append_download(folder.get(), "x.deb", bytes_of("evil"));
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->text(), std::strerror(ELOOP));
    EXPECT_FALSE(open_download(folder.get(), "x.deb"));
    EXPECT_EQ(read_file(target), "precious");

    ASSERT_EQ(::mkfifo((fs::path(folder_) / "fifo.deb").c_str(), 0600), 0);
    EXPECT_TRUE(append_download(folder.get(), "fifo.deb", bytes_of("x")));  // never blocks
}

TEST_F(UpdateFolder, AnotherUsersFileInTheFolderIsLeftAlone) {
    require_root();
    auto made = make_update_folder(folder_);
    ASSERT_TRUE(made);
    const UniqueFd folder = std::move(made->fd);
    const fs::path file = fs::path(folder_) / "x.deb";
    write_file(file, "theirs");
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
    for (const auto& failed : {create_download(folder.get(), "x.deb"),
                               append_download(folder.get(), "x.deb", bytes_of("mine"))}) {
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->text(), kFolderNotPrivate);
    }
    EXPECT_EQ(read_file(file), "theirs");
}

// ---- signatures -------------------------------------------------------------------

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

Pkey new_key() {
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EXPECT_EQ(EVP_PKEY_keygen_init(ctx), 1);
    EXPECT_EQ(EVP_PKEY_keygen(ctx, &key), 1);
    EVP_PKEY_CTX_free(ctx);
    return Pkey(key);
}

std::string base64(const unsigned char* data, std::size_t size) {
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    text.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, static_cast<int>(size))));
    return text;
}

std::string public_key_text(EVP_PKEY* key) {
    unsigned char raw[32];
    std::size_t size = sizeof raw;
    EXPECT_EQ(EVP_PKEY_get_raw_public_key(key, raw, &size), 1);
    return base64(raw, size);
}

std::string sign(EVP_PKEY* key, std::string_view message) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char signature[64];
    std::size_t size = sizeof signature;
    EXPECT_EQ(EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key), 1);
    EXPECT_EQ(EVP_DigestSign(ctx, signature, &size, reinterpret_cast<const unsigned char*>(message.data()),
                             message.size()), 1);
    EVP_MD_CTX_free(ctx);
    return base64(signature, size);
}

class InstallerSignature : public UpdateFolder {
protected:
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
    changed[changed.size() / 2] ^= 1;
    std::string flipped = good;
    flipped[0] = flipped[0] == 'A' ? 'B' : 'A';

    struct Case {
        const char* what;
        const std::string& content;
        std::optional<std::string> signature;
        std::vector<std::string_view> keys;
        SignatureCheck expected;
    };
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

}  // namespace
}  // namespace orvek
