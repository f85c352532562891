/*
 * Draws random bytes from libsodium and converts bytes to and from hex; the functions that draw
 * start the library themselves, so callers need no set-up call.
 */
#include "server/secure_random.h"

#include <sodium.h>

#include <vector>

namespace tess::server {

bool StartSecureRandom() {
    // sodium_init returns 0 the first time and 1 when already started, so just a negative result
    // is a failure.
    return sodium_init() >= 0;
}

bool FillSecureRandom(std::span<std::uint8_t> out) {
    if (!StartSecureRandom()) return false;
    randombytes_buf(out.data(), out.size());
    return true;
}

std::uint64_t SecureRandomU64() {
    std::uint64_t value = 0;
    if (!StartSecureRandom()) return 0;
    randombytes_buf(&value, sizeof value);
    return value;
}

std::string SecureRandomHex(std::size_t byte_count) {
    std::vector<std::uint8_t> bytes(byte_count);
    if (!FillSecureRandom(bytes)) return {};
    std::string hex = ToHex(bytes);
    sodium_memzero(bytes.data(), bytes.size());  // a secret's bytes do not linger on the heap
    return hex;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
    // sodium_bin2hex also writes a closing NUL, so 16 bytes need 33 characters; pop_back then
    // leaves 32.
    std::string hex(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    return hex;
}

bool FromHex(std::string_view hex, std::span<std::uint8_t> out) {
    if (hex.size() != out.size() * 2) return false;
    std::size_t written = 0;
    const char* end = nullptr;
    // Given `end`, sodium_hex2bin can report success after stopping at a non-hex character, hence
    // the comparison with the input's end.
    return sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &written,
                          &end) == 0 &&
           written == out.size() && end == hex.data() + hex.size();
}

}  // namespace tess::server
