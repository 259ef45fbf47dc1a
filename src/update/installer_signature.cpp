/*
 * Checks a signature by decoding it, mapping the file into memory and trying the given keys in
 * turn until one verifies. The mapping is made once and shared by the attempts, and Ed25519 gets
 * the whole file as one contiguous message. Every failure along the way, from a bad encoding to a
 * failed mapping, ends in an outcome other than `genuine`.
 */
#include "src/update/installer_signature.h"

#include <sys/mman.h>

#include <openssl/evp.h>

#include <memory>

#include "src/update/update_base64.h"

namespace orvek {
namespace {

// Decoding demands the exact padded length: 32 bytes are 43 symbols and one "=", 44 characters; 64
// bytes are 86 symbols and two "=", 88 characters. A trailing line feed is therefore refused.
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Owns the mapping and unmaps it once, hence no copies. The descriptor stays the caller's, and its
// file offset is neither used nor moved.
class FileMapping {
public:
    FileMapping(int fd, std::size_t size) : size_(size) {
        void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        // mmap reports failure as MAP_FAILED, which is not null; it becomes null here so that
        // data() can be tested simply.
        data_ = at == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(at);
    }
    ~FileMapping() {
        if (data_ != nullptr) ::munmap(const_cast<unsigned char*>(data_), size_);
    }
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    std::size_t size_;
};

bool verifies(std::string_view key_text, std::span<const std::uint8_t> signature, const FileMapping& file) {
    const auto raw = decode_base64_exact(key_text, kKeyBytes);
    if (!raw) return false;
    const std::unique_ptr<EVP_PKEY, PkeyFree> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()));
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return false;
    // Pure Ed25519: no digest of our own, the whole message in one call.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Compared with 1 because OpenSSL may also return a negative value on error, which would count
    // as true.
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), file.data(), file.size()) == 1;
}

}  // namespace

SignatureCheck check_installer_signature(int file, std::uint64_t size, const std::optional<std::string>& signature,
                                         std::span<const std::string_view> trusted_keys) {
    // The order decides the answer: without keys the result is no_trusted_key even when the
    // signature is missing too.
    if (trusted_keys.empty()) return SignatureCheck::no_trusted_key;
    if (!signature) return SignatureCheck::missing;
    const auto raw_signature = decode_base64_exact(*signature, kSignatureBytes);
    // An empty file cannot be mapped, and the upper bound keeps the cast below from cutting off
    // the size where size_t is narrower than 64 bits.
    if (!raw_signature || size == 0 || size > SIZE_MAX) return SignatureCheck::invalid;
    const FileMapping mapping(file, static_cast<std::size_t>(size));
    if (mapping.data() == nullptr) return SignatureCheck::invalid;
    for (std::string_view key : trusted_keys)
        if (verifies(key, *raw_signature, mapping)) return SignatureCheck::genuine;
    return SignatureCheck::invalid;
}

std::string_view signature_failure_text(SignatureCheck check) {
    switch (check) {
        case SignatureCheck::no_trusted_key: return "no trusted update key";
        case SignatureCheck::missing: return "installer signature missing";
        case SignatureCheck::invalid: return "installer signature invalid";
        case SignatureCheck::genuine: break;
    }
    return "";
}

}  // namespace orvek
