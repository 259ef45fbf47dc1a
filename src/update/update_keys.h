// The build's trusted update keys: raw 32-byte Ed25519 public keys in standard base64,
// from the ORVEK_UPDATE_KEYS build setting. Each program links the one generated
// definition it is built with; an empty list trusts no installer.
#pragma once

#include <span>
#include <string_view>

namespace orvek {

std::span<const std::string_view> trusted_update_keys();

}  // namespace orvek
