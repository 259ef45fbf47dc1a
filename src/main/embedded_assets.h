// Files embedded at build time: the page scripts and the stub page.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace orvek {

// scripts/desktop_init.js as UTF-8 text.
std::string_view desktop_init_script();

// dist-stub/index.html, Brotli-compressed.
std::span<const std::uint8_t> stub_page_brotli();

}  // namespace orvek
