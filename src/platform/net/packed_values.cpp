/*
 * Converts typed values to and from a compact byte form: one tag byte, then a payload if the type
 * needs one. PackValues and StreamWriter check values before encoding them, and DecodePackedValues
 * checks a received list before keeping its bytes, so both directions apply the same limits. A
 * PackedValues pairs those bytes with a count, and the two must always agree. UnpackValues reads a
 * list back in one go, while StreamReader walks it value by value.
 */
#include "platform/net/packed_values.h"

#include <cmath>

namespace tess::net {

namespace {

// Writes `out` only on success, but the reader may already have moved past the bad float.
bool ReadFiniteF32(ByteReader& r, float& out) {
    float v = 0;
    if (!r.F32(v) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// Checks nothing itself: callers must first reject non-finite floats, overlong strings and invalid
// UTF-8, because DecodeValue would refuse them on the other side.
void EncodeValue(ByteWriter& w, const NetValue& value) {
    switch (TypeOf(value)) {
        case NetValueType::None:
            w.U8(static_cast<std::uint8_t>(ValueTag::None));
            break;
        case NetValueType::Bool:
            // A bool lives entirely in its tag, with no payload byte.
            w.U8(static_cast<std::uint8_t>(std::get<bool>(value) ? ValueTag::True
                                                                 : ValueTag::False));
            break;
        case NetValueType::Int:
            w.U8(static_cast<std::uint8_t>(ValueTag::Int));
            w.VarI64(std::get<std::int32_t>(value));
            break;
        case NetValueType::Float: {
            const float f = std::get<float>(value);
            // Positive zero is sent as a tag alone. Since -0.0f == 0.0f is true, the sign bit is
            // tested too; negative zero takes the full form and keeps its sign.
            if (f == 0.0f && !std::signbit(f)) {
                w.U8(static_cast<std::uint8_t>(ValueTag::FloatZero));
                break;
            }
            w.U8(static_cast<std::uint8_t>(ValueTag::Float));
            w.F32(f);
            break;
        }
        case NetValueType::Vector3: {
            const auto& v = std::get<Vector3>(value);
            w.U8(static_cast<std::uint8_t>(ValueTag::Vector3));
            w.F32(v.x), w.F32(v.y), w.F32(v.z);
            break;
        }
        case NetValueType::Quaternion: {
            const auto& q = std::get<Quaternion>(value);
            w.U8(static_cast<std::uint8_t>(ValueTag::Quaternion));
            w.F32(q.x), w.F32(q.y), w.F32(q.z), w.F32(q.w);
            break;
        }
        case NetValueType::String:
            w.U8(static_cast<std::uint8_t>(ValueTag::String));
            w.Text(std::get<std::string>(value));
            break;
    }
}

// Reads one value. On failure `out` is unchanged, but the reader's position may have advanced, so
// a caller can't simply retry from there.
bool DecodeValue(ByteReader& r, NetValue& out, std::size_t max_string_bytes) {
    std::uint8_t tag = 0;
    if (!r.U8(tag)) return false;
    switch (static_cast<ValueTag>(tag)) {
        case ValueTag::None:
            out = std::monostate{};
            return true;
        case ValueTag::False:
            out = false;
            return true;
        case ValueTag::True:
            out = true;
            return true;
        case ValueTag::Int: {
            std::int32_t v = 0;
            if (!r.VarI32(v)) return false;
            out = v;
            return true;
        }
        case ValueTag::Float: {
            float v = 0;
            if (!ReadFiniteF32(r, v)) return false;
            out = v;
            return true;
        }
        case ValueTag::FloatZero:
            out = 0.0f;
            return true;
        case ValueTag::Vector3: {
            Vector3 v;
            if (!ReadFiniteF32(r, v.x) || !ReadFiniteF32(r, v.y) || !ReadFiniteF32(r, v.z))
                return false;
            out = v;
            return true;
        }
        case ValueTag::Quaternion: {
            Quaternion q;
            if (!ReadFiniteF32(r, q.x) || !ReadFiniteF32(r, q.y) || !ReadFiniteF32(r, q.z) ||
                !ReadFiniteF32(r, q.w))
                return false;
            out = q;
            return true;
        }
        case ValueTag::String: {
            std::string s;
            // The length limit is passed into the read itself, and the text is accepted only if it
            // is valid UTF-8.
            if (!r.Text(s, max_string_bytes) || !IsValidUtf8(s)) return false;
            out = std::move(s);
            return true;
        }
    }
    // An unknown tag ends up here. Its payload length can't be known, so the rest of the list is
    // unreadable as well.
    return false;
}

void EncodePackedValues(ByteWriter& w, const PackedValues& values) {
    w.VarU64(values.count);
    w.Bytes(values.bytes);
}

// Decodes each value only to validate it and find where the list ends, then copies the original
// bytes. `out` is written after the last check, so a refused list leaves it unchanged.
bool DecodePackedValues(ByteReader& r, PackedValues& out, std::uint32_t max_count) {
    std::uint32_t count = 0;
    if (!r.VarU32(count) || count > max_count) return false;
    const std::size_t start = r.Position();
    NetValue scratch;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!DecodeValue(r, scratch, kMaxValueStringBytes)) return false;
    }
    // Measured from after the count, so the count's own bytes aren't charged against the limit; a
    // list of exactly the limit passes.
    if (r.Position() - start > kMaxValueListBytes) return false;
    const auto span = r.Slice(start, r.Position());
    out.count = count;
    out.bytes.assign(span.begin(), span.end());
    return true;
}

// All or nothing: one bad value, or a total over the byte limit, yields nullopt. An empty span
// gives a valid list with count 0.
std::optional<PackedValues> PackValues(std::span<const NetValue> values) {
    PackedValues packed;
    ByteWriter w(packed.bytes);
    for (const NetValue& v : values) {
        if (!IsFiniteValue(v)) return std::nullopt;
        if (const auto* s = std::get_if<std::string>(&v)) {
            if (s->size() > kMaxValueStringBytes || !IsValidUtf8(*s)) return std::nullopt;
        }
        EncodeValue(w, v);
    }
    if (packed.bytes.size() > kMaxValueListBytes) return std::nullopt;
    packed.count = static_cast<std::uint32_t>(values.size());
    return packed;
}

std::vector<NetValue> UnpackValues(const PackedValues& values) {
    std::vector<NetValue> out;
    out.reserve(values.count);
    ByteReader r(values.bytes);
    NetValue v;
    // Stops at the first value that fails to decode, so the result can be shorter than `count`.
    // Reusing `v` after the move is fine because a successful decode assigns it anew.
    for (std::uint32_t i = 0; i < values.count && DecodeValue(r, v, kMaxValueStringBytes); ++i) {
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace tess::net

namespace tess {

// Reserves a place in the count for one value. Failure is sticky: after it, nothing more is
// admitted until Reset. With a limit of 2, the third call fails and the count stays 2.
bool StreamWriter::Admit() {
    if (failed_) return false;
    if (values_.count >= max_values_) {
        failed_ = true;
        return false;
    }
    ++values_.count;
    return true;
}

void StreamWriter::Write(bool value) {
    Write(NetValue(value));
}
void StreamWriter::Write(std::int32_t value) {
    Write(NetValue(value));
}
void StreamWriter::Write(float value) {
    Write(NetValue(value));
}
void StreamWriter::Write(const Vector3& value) {
    Write(NetValue(value));
}
void StreamWriter::Write(const Quaternion& value) {
    Write(NetValue(value));
}
void StreamWriter::Write(std::string_view value) {
    Write(NetValue(std::string(value)));
}
void StreamWriter::WriteNone() {
    Write(NetValue());
}

// The other overloads wrap their argument and end here, so the checks exist once. They run before
// Admit because a value refused after being counted would leave the count ahead of the bytes.
void StreamWriter::Write(const NetValue& value) {
    if (!IsFiniteValue(value)) {
        failed_ = true;
        return;
    }
    if (const auto* s = std::get_if<std::string>(&value)) {
        if (s->size() > net::kMaxValueStringBytes || !net::IsValidUtf8(*s)) {
            failed_ = true;
            return;
        }
    }
    if (!Admit()) return;
    net::ByteWriter w(values_.bytes);
    net::EncodeValue(w, value);
    // The size is known only after encoding, so the value that crosses the limit is already in the
    // buffer; the flag marks the whole stream as failed.
    if (values_.bytes.size() > net::kMaxValueListBytes) failed_ = true;
}

void StreamWriter::Reset() {
    values_.count = 0;
    values_.bytes.clear();
    failed_ = false;
}

StreamReader::StreamReader(const net::PackedValues& values)
    : values_(values), count_(values.count) {}

// Looks at the tag without moving. The end of the list gives nullopt, which differs from a none
// value that is really there.
std::optional<NetValueType> StreamReader::PeekType() const {
    if (index_ >= count_ || offset_ >= values_.bytes.size()) return std::nullopt;
    switch (static_cast<net::ValueTag>(values_.bytes[offset_])) {
        case net::ValueTag::None:
            return NetValueType::None;
        case net::ValueTag::False:
        case net::ValueTag::True:
            return NetValueType::Bool;
        case net::ValueTag::Int:
            return NetValueType::Int;
        case net::ValueTag::Float:
        case net::ValueTag::FloatZero:
            return NetValueType::Float;
        case net::ValueTag::Vector3:
            return NetValueType::Vector3;
        case net::ValueTag::Quaternion:
            return NetValueType::Quaternion;
        case net::ValueTag::String:
            return NetValueType::String;
    }
    return std::nullopt;
}

bool StreamReader::Next(NetValue& out) {
    if (index_ >= count_) return false;
    net::ByteReader r(std::span<const std::uint8_t>(values_.bytes).subspan(offset_));
    if (!net::DecodeValue(r, out, net::kMaxValueStringBytes)) return false;
    // The reader began at `offset_`, so its position is relative: at offset 5, a value of 3 bytes
    // moves the offset to 8. A failed decode returns earlier and leaves both cursors in place.
    offset_ += r.Position();
    ++index_;
    return true;
}

bool StreamReader::Skip() {
    NetValue ignored;
    return Next(ignored);
}

// Takes the next value only if it holds exactly T; an int isn't converted to float.
template <class T>
bool StreamReader::ReadAs(T& out) {
    if (!PeekType()) return false;
    const std::size_t offset = offset_;
    const std::size_t index = index_;
    NetValue v;
    if (!Next(v)) return false;
    if (auto* p = std::get_if<T>(&v)) {
        out = std::move(*p);
        return true;
    }
    // A type mismatch rewinds, so the caller can try another type. If the next value is an int,
    // Read(float) returns false and a following Read(int32) still gets it.
    offset_ = offset;
    index_ = index;
    return false;
}

bool StreamReader::Read(bool& out) {
    return ReadAs(out);
}
bool StreamReader::Read(std::int32_t& out) {
    return ReadAs(out);
}
bool StreamReader::Read(float& out) {
    return ReadAs(out);
}
bool StreamReader::Read(Vector3& out) {
    return ReadAs(out);
}
bool StreamReader::Read(Quaternion& out) {
    return ReadAs(out);
}
bool StreamReader::Read(std::string& out) {
    return ReadAs(out);
}

// Accepts none as an empty string, so an absent text and an empty one look the same to the caller.
// At the end of the list it returns false and leaves `out` alone.
bool StreamReader::ReadText(std::string& out) {
    if (PeekType() == NetValueType::None) {
        Skip();
        out.clear();
        return true;
    }
    return Read(out);
}

bool StreamReader::ReadNone() {
    // At the end PeekType is nullopt, which also compares unequal to None, so this returns false
    // there too.
    if (PeekType() != NetValueType::None) return false;
    return Skip();
}

}  // namespace tess
