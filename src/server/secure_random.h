#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tess::server {

// Starts the crypto library; false when it cannot (then nothing here may be
// used). Safe to call more than once.
bool StartSecureRandom();

// Fills `out` from the crypto library's random source; false if it cannot.
// Account ids, secrets and salts come from here, never from a seeded
// generator.
bool FillSecureRandom(std::span<std::uint8_t> out);

// Eight random bytes as a number; 0 when the source fails.
std::uint64_t SecureRandomU64();

// `byte_count` random bytes as lowercase hex; empty on failure.
std::string SecureRandomHex(std::size_t byte_count);

std::string ToHex(std::span<const std::uint8_t> bytes);
// The bytes of lowercase or uppercase hex of exactly `out.size()` bytes; false for anything else.
bool FromHex(std::string_view hex, std::span<std::uint8_t> out);

}  // namespace tess::server
