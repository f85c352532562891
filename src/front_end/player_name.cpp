/*
 * Cleans and shortens player names through the platform's text helpers, counting code points
 * rather than bytes.
 */
#include "front_end/player_name.h"

#include "platform/core/text_clean.h"
#include "platform/ui/utf8_text.h"

namespace tess {

std::string SanitizePlayerName(std::string_view typed, int maxLength) {
    return CleanName(typed, maxLength);
}

std::string Trunfcate(std::string_view name, std::size_t count) {
    return std::string(FirstCodePoints(name, count));
}

}  // namespace tess
