#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tess::server {

// Fills `out` from the kernel's random source (getrandom); false if it
// cannot. Account ids, secrets and salts come from here, never from a
// seeded generator.
bool FillSecureRandom(std::span<std::uint8_t> out);

// `byte_count` random bytes as lowercase hex; empty on failure.
std::string SecureRandomHex(std::size_t byte_count);

}  // namespace tess::server
