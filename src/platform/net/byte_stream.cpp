/*
 * Turns integers, floats and text into bytes and back, and checks UTF-8 text. The writer appends
 * to the caller's vector and the reader moves one cursor through a span, so both sides must name
 * the fields in the same order: nothing in the bytes tells a field's type. The compound reads
 * build on the plain ones and put the cursor back when a later check rejects the value. Both UTF-8
 * checks share one decoder and differ only in whether control characters pass.
 */
#include "platform/net/byte_stream.h"

#include <bit>
#include <cstring>

namespace tess::net {

void ByteWriter::U16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out_.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Writes seven bits at a time, lowest first, with the top bit set on each byte that has a
// successor. 300 (0x12c) becomes 0xac 0x02; zero still takes one byte.
void ByteWriter::VarU64(std::uint64_t v) {
    while (v >= 0x80) {
        out_.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(v));
}

void ByteWriter::VarI64(std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    // Doubles the value and inverts the bits of a negative one, so 0, -1, 1, -2 become 0, 1, 2, 3.
    // The shift works on the unsigned copy because doubling a large signed value could overflow.
    VarU64((u << 1) ^ (v < 0 ? ~std::uint64_t{0} : std::uint64_t{0}));
}

void ByteWriter::F32(float v) {
    U32(std::bit_cast<std::uint32_t>(v));
}

void ByteWriter::Bytes(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::Text(std::string_view text) {
    VarU64(text.size());
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    out_.insert(out_.end(), p, p + text.size());
}

bool ByteReader::U8(std::uint8_t& out) {
    if (Remaining() < 1) return false;
    out = data_[pos_++];
    return true;
}

bool ByteReader::U16(std::uint16_t& out) {
    if (Remaining() < 2) return false;
    out = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
}

bool ByteReader::U32(std::uint32_t& out) {
    if (Remaining() < 4) return false;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    out = v;
    pos_ += 4;
    return true;
}

bool ByteReader::VarU64(std::uint64_t& out) {
    std::uint64_t v = 0;
    // Advances a copy of the cursor, so a truncated or overlong varint leaves pos_ where it was.
    std::size_t p = pos_;
    for (int i = 0; i < 10; ++i) {
        if (p >= data_.size()) return false;
        const std::uint8_t byte = data_[p++];
        // The tenth byte may only carry the top bit of a 64-bit value.
        if (i == 9 && byte > 1) return false;
        v |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
        if ((byte & 0x80) == 0) {
            out = v;
            pos_ = p;
            return true;
        }
    }
    return false;
}

bool ByteReader::VarU32(std::uint32_t& out) {
    const std::size_t start = pos_;
    std::uint64_t v = 0;
    if (!VarU64(v)) return false;
    if (v > 0xffffffffu) {
        pos_ = start;
        return false;
    }
    out = static_cast<std::uint32_t>(v);
    return true;
}

bool ByteReader::VarI64(std::int64_t& out) {
    std::uint64_t u = 0;
    if (!VarU64(u)) return false;
    // The second operand is 0 for an even u and all ones for an odd one. For u = 3 that is 1 with
    // all bits inverted, which is -2.
    out = static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
    return true;
}

bool ByteReader::VarI32(std::int32_t& out) {
    const std::size_t start = pos_;
    std::int64_t v = 0;
    if (!VarI64(v)) return false;
    if (v < INT32_MIN || v > INT32_MAX) {
        pos_ = start;
        return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
}

bool ByteReader::F32(float& out) {
    std::uint32_t bits = 0;
    if (!U32(bits)) return false;
    out = std::bit_cast<float>(bits);
    return true;
}

bool ByteReader::Text(std::string& out, std::size_t max_bytes) {
    const std::size_t start = pos_;
    std::uint64_t size = 0;
    if (!VarU64(size)) return false;
    // Compared as 64-bit values before any narrowing, and before anything is allocated. The length
    // prefix is already consumed here, so the cursor has to go back.
    if (size > max_bytes || size > Remaining()) {
        pos_ = start;
        return false;
    }
    out.assign(reinterpret_cast<const char*>(data_.data() + pos_), static_cast<std::size_t>(size));
    pos_ += static_cast<std::size_t>(size);
    return true;
}

bool ByteReader::Skip(std::size_t count) {
    if (count > Remaining()) return false;
    pos_ += count;
    return true;
}

namespace {

// Decodes one code point starting at text[i]; 0 bytes consumed means invalid.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& cp) {
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len = 0;
    std::uint32_t min = 0;
    if ((b0 & 0xe0) == 0xc0) {
        len = 2, cp = b0 & 0x1fu, min = 0x80;
    } else if ((b0 & 0xf0) == 0xe0) {
        len = 3, cp = b0 & 0x0fu, min = 0x800;
    } else if ((b0 & 0xf8) == 0xf0) {
        len = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<std::uint8_t>(text[i + k]);
        if ((b & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3fu);
    }
    // A value below min used more bytes than it needs: 0xc0 0x80 decodes to 0, which is under
    // 0x80, and is refused.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return len;
}

bool CheckUtf8(std::string_view text, bool printable) {
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) return false;
        // Newline and tab lie below 0x20, so multi-line text fails the printable check.
        if (printable && (cp < 0x20 || (cp >= 0x7f && cp < 0xa0))) return false;
        i += len;
    }
    return true;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    return CheckUtf8(text, false);
}

bool IsPrintableUtf8(std::string_view text) {
    return CheckUtf8(text, true);
}

}  // namespace tess::net
