// Whether a downloaded installer is genuine: a pure Ed25519 signature over the whole file
// (as `openssl pkeyutl -sign -rawin` makes it) by one of the build's trusted keys.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvek {

enum class SignatureCheck { genuine, no_trusted_key, missing, invalid };

// `file` is read through a memory mapping of its first `size` bytes; `signature` and
// each of `trusted_keys` (32 raw bytes) are standard base64. A malformed signature is
// invalid; a malformed key verifies nothing.
SignatureCheck check_installer_signature(int file, std::uint64_t size, const std::optional<std::string>& signature,
                                         std::span<const std::string_view> trusted_keys);

// The install command's answer for every outcome but `genuine`.
std::string_view signature_failure_text(SignatureCheck check);

}  // namespace orvek
