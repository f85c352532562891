#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tess::net {

// Little-endian writer over a growing byte buffer. Integers that are usually
// small (ids, counts, lengths) go out as LEB128 varints; signed ones zigzagged
// first so that -1 costs one byte.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void VarU64(std::uint64_t v);
    void VarI64(std::int64_t v);
    void F32(float v);
    void Bytes(std::span<const std::uint8_t> bytes);
    // Length as a varint, then the bytes.
    void Text(std::string_view text);

    std::size_t Size() const { return out_.size(); }

private:
    std::vector<std::uint8_t>& out_;
};

// Bounds-checked reader. Every read returns false, and changes nothing, when
// the input is too short or malformed; callers chain reads with && and give
// up on the first failure.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    bool U8(std::uint8_t& out);
    bool U16(std::uint16_t& out);
    bool U32(std::uint32_t& out);
    // At most 10 bytes; a value that overflows 64 bits is malformed.
    bool VarU64(std::uint64_t& out);
    bool VarU32(std::uint32_t& out);
    bool VarI64(std::int64_t& out);
    bool VarI32(std::int32_t& out);
    // Any bit pattern; finiteness is the caller's rule.
    bool F32(float& out);
    // A varint length no larger than `max_bytes`, then that many bytes.
    bool Text(std::string& out, std::size_t max_bytes);
    bool Skip(std::size_t count);

    std::size_t Position() const { return pos_; }
    std::size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ == data_.size(); }
    std::span<const std::uint8_t> Slice(std::size_t from, std::size_t to) const {
        return data_.subspan(from, to - from);
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);
// Valid UTF-8 without control characters (C0, DEL, C1): safe to show and to log.
bool IsPrintableUtf8(std::string_view text);

}  // namespace tess::net
