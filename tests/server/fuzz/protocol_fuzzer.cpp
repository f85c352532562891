// libFuzzer target for the message decoders: whatever arrives must either
// be refused or decode to messages that re-encode to the same messages.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/net/packed_values.h"
#include "platform/net/protocol_codec.h"

namespace {

// Encodes the messages in order into one packet, the form the decoder takes in the second pass.
template <class Variant>
std::vector<std::uint8_t> EncodeAll(const std::vector<Variant>& messages) {
    std::vector<std::uint8_t> bytes;
    for (const Variant& message : messages) {
        std::visit(
            [&](const auto& m) {
                // The variant's empty alternative has no encoding and is skipped at compile time.
                // If a decoder ever returned one, it would be missing from the second pass and the
                // comparison would abort.
                if constexpr (!std::is_same_v<std::decay_t<decltype(m)>, std::monostate>) {
                    // A decoded message is within its bounds, so it must encode.
                    if (!tess::net::EncodeMessage(bytes, m)) std::abort();
                }
            },
            message);
    }
    return bytes;
}

// Walks the packed bytes to their end; the number of values read must equal the count stored
// beside them.
void ReadEveryValue(const tess::net::PackedValues& values) {
    tess::StreamReader reader(values);
    tess::NetValue v;
    std::size_t n = 0;
    while (reader.Next(v)) ++n;
    if (n != values.count) std::abort();
}

template <class Variant, class Decode>
void CheckDirection(std::span<const std::uint8_t> input, Decode decode) {
    std::vector<Variant> first;
    std::string error;
    // A refusal is a valid outcome for arbitrary bytes, so it ends the check quietly.
    if (!decode(input, first, error)) return;
    const std::vector<std::uint8_t> again = EncodeAll(first);
    std::vector<Variant> second;
    // Messages are compared rather than bytes, so an input that is not in the encoder's own form
    // may still pass.
    if (!decode(std::span<const std::uint8_t>(again), second, error) || second != first)
        std::abort();
    for (const Variant& message : first) {
        std::visit(
            [](const auto& m) {
                using M = std::decay_t<decltype(m)>;
                if constexpr (std::is_same_v<M, tess::net::Stream> ||
                              std::is_same_v<M, tess::net::StreamFrom>) {
                    for (const auto& e : m.entries) ReadEveryValue(e.values);
                }
            },
            message);
    }
}

}  // namespace

// Each input is tried in both directions, since the bytes do not say which one they were meant
// for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    CheckDirection<tess::net::ToServerMessage>(input, tess::net::DecodeToServerPacket);
    CheckDirection<tess::net::ToClientMessage>(input, tess::net::DecodeToClientPacket);
    (void)tess::net::PeekHelloProtocol(input);
    return 0;
}
