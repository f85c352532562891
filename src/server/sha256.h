#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tess::server {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4), used to keep only a salted hash of each guest secret.
class Sha256 {
public:
    Sha256();
    void Update(std::span<const std::uint8_t> data);
    void Update(std::string_view text);
    Sha256Digest Finish();

    static Sha256Digest Of(std::string_view text);

private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t total_bytes_ = 0;
};

std::string ToHex(std::span<const std::uint8_t> bytes);

}  // namespace tess::server
