/*
 * Loops over getrandom until a buffer is full; SecureRandomHex turns such a buffer into text of
 * twice its length.
 */
#include "server/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <vector>

#include "server/sha256.h"

namespace tess::server {

bool FillSecureRandom(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // getrandom may hand back fewer bytes than asked for, so the next pass requests the rest.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string SecureRandomHex(std::size_t byte_count) {
    std::vector<std::uint8_t> bytes(byte_count);
    if (!FillSecureRandom(bytes)) return {};
    return ToHex(bytes);
}

}  // namespace tess::server
