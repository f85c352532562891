#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/byte_stream.h"
#include "platform/net/net_value.h"

namespace tess::net {

// Longest string inside a typed value (a ragdoll pose string is the largest
// the game sends).
inline constexpr std::size_t kMaxValueStringBytes = 4096;
// Encoded size of one list (a stream update, an RPC's arguments): keeps every
// message well inside the server's packet limit.
inline constexpr std::size_t kMaxValueListBytes = 8 * 1024;

// Each value is one tag byte and its payload; booleans live in the tag.
enum class ValueTag : std::uint8_t {
    None = 0,
    False = 1,
    True = 2,
    Int = 3,         // zigzag varint
    Float = 4,       // 4 bytes
    Vector3 = 5,     // 3 floats
    Quaternion = 6,  // 4 floats, x y z w
    String = 7,      // varint length + UTF-8
    FloatZero = 8,   // the float +0, no payload: most timers and levels rest at 0
};

void EncodeValue(ByteWriter& w, const NetValue& value);
// Decodes one value; refuses unknown tags, non-finite floats, invalid UTF-8
// and strings longer than `max_string_bytes`.
bool DecodeValue(ByteReader& r, NetValue& out, std::size_t max_string_bytes);

// A list of typed values kept in its wire form. Streams and RPC arguments are
// checked once when they arrive and then relayed byte for byte, so the relay
// never rebuilds them.
struct PackedValues {
    std::uint32_t count = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const PackedValues&) const = default;
};

void EncodePackedValues(ByteWriter& w, const PackedValues& values);
// Validates every value (as DecodeValue) and the list's size, and keeps the bytes.
bool DecodePackedValues(ByteReader& r, PackedValues& out, std::uint32_t max_count);

// Empty when a value is not finite, a string is too long or not UTF-8, or the
// list exceeds kMaxValueListBytes.
std::optional<PackedValues> PackValues(std::span<const NetValue> values);
// The values of a list that DecodePackedValues accepted (or PackValues made).
std::vector<NetValue> UnpackValues(const PackedValues& values);

}  // namespace tess::net

namespace tess {

// What an owner writes into its view's stream at each send. A write the wire
// cannot carry (non-finite float, too long or non-UTF-8 text, too many values)
// marks the writer failed and the update is not sent.
class StreamWriter {
public:
    explicit StreamWriter(std::size_t max_values) : max_values_(max_values) {}

    void Write(bool value);
    void Write(std::int32_t value);
    void Write(float value);
    void Write(const Vector3& value);
    void Write(const Quaternion& value);
    void Write(std::string_view value);
    void Write(const char* value) { Write(std::string_view(value)); }
    void Write(const std::string& value) { Write(std::string_view(value)); }
    void WriteNone();
    void Write(const NetValue& value);

    std::size_t Count() const { return values_.count; }
    bool Failed() const { return failed_; }
    const net::PackedValues& Values() const { return values_; }
    void Reset();

private:
    bool Admit();

    net::PackedValues values_;
    std::size_t max_values_;
    bool failed_ = false;
};

// Reads the values of one received update in order. Count() tells how many
// arrived; a typed read of the wrong type (or past the end) returns false and
// does not move on, so a reader can branch on PeekType().
class StreamReader {
public:
    explicit StreamReader(const net::PackedValues& values);

    std::size_t Count() const { return count_; }
    std::size_t Remaining() const { return count_ - index_; }
    std::optional<NetValueType> PeekType() const;

    bool Read(bool& out);
    bool Read(std::int32_t& out);
    bool Read(float& out);
    bool Read(Vector3& out);
    bool Read(Quaternion& out);
    bool Read(std::string& out);
    // A string or none; none reads as "".
    bool ReadText(std::string& out);
    bool ReadNone();
    // Any value.
    bool Next(NetValue& out);
    bool Skip();

private:
    template <class T>
    bool ReadAs(T& out);

    const net::PackedValues& values_;
    std::size_t count_ = 0;
    std::size_t index_ = 0;
    std::size_t offset_ = 0;
};

}  // namespace tess
