#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kobr {

// The PC's character set shown on a UTF-8 terminal: every byte has one glyph, including the
// pictures of the control codes 1-31 and 127. Code 0 and 255 show as a blank.
std::string_view cp437ToUtf8(uint8_t byte);

// One character of the Basic Multilingual Plane as UTF-8.
std::string encodeUtf8(uint32_t codePoint);

// A typed Unicode character as the PC byte for it; nullopt when code page 437 has no such
// character (or for control codes, which are keys of their own).
std::optional<uint8_t> unicodeToCp437(uint32_t codePoint);

}  // namespace kobr
