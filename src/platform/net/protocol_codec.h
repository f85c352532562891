#pragma once

// Encoding and decoding derived from the tables of protocol.h. A field's
// bound comes with it from the table, so the encoder refuses what the
// decoder on the other side would refuse.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/byte_stream.h"
#include "platform/net/protocol.h"

namespace tess::net {

bool CheckText(std::string_view text, const Text& bound);

template <class T>
concept WireRecord = requires(const T& t) {
    VisitFields(t, [](const auto&, const auto&, const char*) {});
};

// ---- encoding: false when a value is out of its bound ----------------------

inline bool EncodeField(ByteWriter& w, bool v, Scalar) {
    w.U8(v ? 1 : 0);
    return true;
}
inline bool EncodeField(ByteWriter& w, std::uint8_t v, Scalar) {
    w.U8(v);
    return true;
}
inline bool EncodeField(ByteWriter& w, std::uint8_t v, Enum e) {
    w.U8(v);
    return v <= e.max;
}
inline bool EncodeField(ByteWriter& w, std::uint16_t v, Scalar) {
    w.U16(v);
    return true;
}
inline bool EncodeField(ByteWriter& w, std::uint32_t v, Scalar) {
    w.U32(v);
    return true;
}
inline bool EncodeField(ByteWriter& w, std::int32_t v, Scalar) {
    w.VarI64(v);
    return true;
}
inline bool EncodeField(ByteWriter& w, std::int32_t v, Range range) {
    w.VarI64(v);
    return v >= range.min && v <= range.max;
}
inline bool EncodeField(ByteWriter& w, std::int64_t v, Scalar) {
    w.VarI64(v);
    return true;
}
inline bool EncodeField(ByteWriter& w, const Vector3& v, Scalar) {
    w.F32(v.x), w.F32(v.y), w.F32(v.z);
    return v.IsFinite();
}
inline bool EncodeField(ByteWriter& w, const Quaternion& q, Scalar) {
    w.F32(q.x), w.F32(q.y), w.F32(q.z), w.F32(q.w);
    return q.IsFinite();
}
inline bool EncodeField(ByteWriter& w, const std::string& s, Text bound) {
    w.Text(s);
    return CheckText(s, bound);
}
bool EncodeField(ByteWriter& w, const NetValue& v, Value bound);
inline bool EncodeField(ByteWriter& w, const PackedValues& v, Values bound) {
    EncodePackedValues(w, v);
    return v.count <= bound.max_count && v.bytes.size() <= bound.max_bytes;
}
inline bool EncodeField(ByteWriter& w, const std::vector<std::int32_t>& v, Count bound) {
    w.VarU64(v.size());
    for (std::int32_t x : v) w.VarI64(x);
    return v.size() <= bound.max;
}
template <WireRecord R>
bool EncodeField(ByteWriter& w, const R& record, Record);
template <WireRecord R>
bool EncodeField(ByteWriter& w, const std::vector<R>& v, Count bound);

template <WireRecord R>
bool EncodeField(ByteWriter& w, const R& record, Record) {
    bool ok = true;
    VisitFields(record, [&](const auto& field, const auto& bound, const char*) {
        if (ok) ok = EncodeField(w, field, bound);
    });
    return ok;
}

template <WireRecord R>
bool EncodeField(ByteWriter& w, const std::vector<R>& v, Count bound) {
    if (v.size() > bound.max) return false;
    w.VarU64(v.size());
    for (const R& r : v) {
        if (!EncodeField(w, r, kRecord)) return false;
    }
    return true;
}

// Appends the message (kind byte, then fields) to `out`; on a bound
// violation `out` is left as it was and the result is false.
template <class M>
bool EncodeMessage(std::vector<std::uint8_t>& out, const M& message) {
    const std::size_t start = out.size();
    ByteWriter w(out);
    w.U8(static_cast<std::uint8_t>(M::kKind));
    if (!EncodeField(w, message, kRecord)) {
        out.resize(start);
        return false;
    }
    return true;
}

// ---- decoding: false on anything outside the table -----------------------

inline bool DecodeField(ByteReader& r, bool& out, Scalar) {
    std::uint8_t b = 0;
    if (!r.U8(b) || b > 1) return false;
    out = b == 1;
    return true;
}
inline bool DecodeField(ByteReader& r, std::uint8_t& out, Scalar) {
    return r.U8(out);
}
inline bool DecodeField(ByteReader& r, std::uint8_t& out, Enum e) {
    std::uint8_t v = 0;
    if (!r.U8(v) || v > e.max) return false;
    out = v;
    return true;
}
inline bool DecodeField(ByteReader& r, std::uint16_t& out, Scalar) {
    return r.U16(out);
}
inline bool DecodeField(ByteReader& r, std::uint32_t& out, Scalar) {
    return r.U32(out);
}
inline bool DecodeField(ByteReader& r, std::int32_t& out, Scalar) {
    return r.VarI32(out);
}
inline bool DecodeField(ByteReader& r, std::int32_t& out, Range range) {
    std::int32_t v = 0;
    if (!r.VarI32(v) || v < range.min || v > range.max) return false;
    out = v;
    return true;
}
inline bool DecodeField(ByteReader& r, std::int64_t& out, Scalar) {
    return r.VarI64(out);
}
inline bool DecodeFiniteFloat(ByteReader& r, float& out) {
    return r.F32(out) && std::isfinite(out);
}
inline bool DecodeField(ByteReader& r, Vector3& out, Scalar) {
    return DecodeFiniteFloat(r, out.x) && DecodeFiniteFloat(r, out.y) &&
           DecodeFiniteFloat(r, out.z);
}
inline bool DecodeField(ByteReader& r, Quaternion& out, Scalar) {
    return DecodeFiniteFloat(r, out.x) && DecodeFiniteFloat(r, out.y) &&
           DecodeFiniteFloat(r, out.z) && DecodeFiniteFloat(r, out.w);
}
inline bool DecodeField(ByteReader& r, std::string& out, Text bound) {
    return r.Text(out, bound.max_bytes) && CheckText(out, bound);
}
inline bool DecodeField(ByteReader& r, NetValue& out, Value bound) {
    return DecodeValue(r, out, bound.max_string_bytes);
}
inline bool DecodeField(ByteReader& r, PackedValues& out, Values bound) {
    return DecodePackedValues(r, out, bound.max_count) && out.bytes.size() <= bound.max_bytes;
}
inline bool DecodeField(ByteReader& r, std::vector<std::int32_t>& out, Count bound) {
    std::uint32_t n = 0;
    if (!r.VarU32(n) || n > bound.max) return false;
    out.resize(n);
    for (std::int32_t& x : out) {
        if (!r.VarI32(x)) return false;
    }
    return true;
}
template <WireRecord R>
bool DecodeField(ByteReader& r, R& record, Record);
template <WireRecord R>
bool DecodeField(ByteReader& r, std::vector<R>& out, Count bound);

template <WireRecord R>
bool DecodeField(ByteReader& r, R& record, Record) {
    bool ok = true;
    VisitFields(record, [&](auto& field, const auto& bound, const char*) {
        if (ok) ok = DecodeField(r, field, bound);
    });
    return ok;
}

template <WireRecord R>
bool DecodeField(ByteReader& r, std::vector<R>& out, Count bound) {
    std::uint32_t n = 0;
    // Each entry takes at least one byte: a count beyond what is left is a lie
    // and must not size an allocation.
    if (!r.VarU32(n) || n > bound.max || n > r.Remaining()) return false;
    out.resize(n);
    for (R& rec : out) {
        if (!DecodeField(r, rec, kRecord)) return false;
    }
    return true;
}

// At most this many messages in one packet; more is treated as malformed.
inline constexpr std::size_t kMaxMessagesPerPacket = 1024;

// Decodes a whole packet: one or more messages back to back. Any flaw (an
// unknown or wrong-direction kind, a field outside its bound, trailing bytes)
// rejects the packet; `error` says what was wrong.
bool DecodeToServerPacket(std::span<const std::uint8_t> packet, std::vector<ToServerMessage>& out,
                          std::string& error);
bool DecodeToClientPacket(std::span<const std::uint8_t> packet, std::vector<ToClientMessage>& out,
                          std::string& error);

// The protocol version of a packet that starts with a Hello carrying the
// magic; empty otherwise. Read before anything else is decoded, so that a
// client of another version is told so instead of being called malformed.
std::optional<std::uint16_t> PeekHelloProtocol(std::span<const std::uint8_t> packet);

Channel ChannelOf(MessageKind kind);

// Collects encoded messages into packets of at most `max_packet_bytes` (a
// single larger message gets a packet of its own).
class PacketBuilder {
public:
    explicit PacketBuilder(std::size_t max_packet_bytes) : max_packet_bytes_(max_packet_bytes) {}

    template <class M>
    bool Add(const M& message) {
        scratch_.clear();
        if (!EncodeMessage(scratch_, message)) return false;
        Append(scratch_);
        return true;
    }
    void Append(std::span<const std::uint8_t> encoded);
    bool Empty() const { return bytes_.empty(); }
    std::size_t PendingBytes() const { return bytes_.size(); }

    // Calls fn(span) for each packet, oldest first, then empties the builder.
    template <class Fn>
    void Drain(Fn&& fn) {
        if (bytes_.empty()) return;
        ends_.push_back(bytes_.size());
        std::size_t begin = 0;
        const std::span<const std::uint8_t> all(bytes_);
        for (std::size_t end : ends_) {
            if (end > begin) fn(all.subspan(begin, end - begin));
            begin = end;
        }
        bytes_.clear();
        ends_.clear();
        open_start_ = 0;
    }

private:
    std::size_t max_packet_bytes_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> ends_;  // ends of closed packets
    std::size_t open_start_ = 0;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace tess::net
