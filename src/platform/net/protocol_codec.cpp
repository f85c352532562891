/*
 * Turns received packets into typed messages, checks text against the rule its field carries, and
 * groups encoded messages into packets. A packet enters through one of the two public decode
 * functions and reaches DecodePacket, which calls DecodeOne until the bytes run out. DecodeOne
 * reads a kind byte, and DecodeBody then fills the matching message through the DecodeField
 * overloads of the header. The switch cases are generated from the protocol tables, so decoding,
 * names, directions and channels all follow one list. CheckText serves both directions, which
 * keeps the encoder and the decoder equally strict.
 */
#include "platform/net/protocol_codec.h"

namespace tess::net {

namespace {

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Empty text is refused here, unlike in IsToken. A leading digit is accepted, so "9_a" passes.
bool IsIdentifier(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (!IsAsciiAlnum(c) && c != '_') return false;
    }
    return true;
}

// Empty text passes because the loop never runs, so a Token field may be left blank.
bool IsToken(std::string_view s) {
    for (char c : s) {
        if (!IsAsciiAlnum(c)) return false;
    }
    return true;
}

// Resource names become template lookups (and may become file paths), so
// they are kept to plain relative paths.
bool IsResourcePath(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        // Backslash and colon are not in the set, so drive letters and Windows separators are
        // refused along with control and non-ASCII bytes.
        const bool ok = IsAsciiAlnum(c) || c == ' ' || c == '_' || c == '.' || c == '(' ||
                        c == ')' || c == '-' || c == '/';
        if (!ok) return false;
    }
    std::size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" start becomes 2, equal to the
    // size, and one more pass finds an empty segment. A leading or doubled slash fails the same
    // way, while "a..b" passes because only whole segments are compared with "..".
    while (start <= s.size()) {
        const std::size_t slash = s.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? s.size() : slash;
        const std::string_view segment = s.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

// Decodes into a local and moves it to `out` only on success, so a half-read message never reaches
// the caller's variant.
template <class M, class Variant>
bool DecodeBody(ByteReader& r, Variant& out) {
    M message;
    if (!DecodeField(r, message, kRecord)) return false;
    out = std::move(message);
    return true;
}

bool DecodeOne(ByteReader& r, ToServerMessage& out, std::string& error) {
    std::uint8_t kind = 0;
    if (!r.U8(kind)) {
        error = "truncated packet";
        return false;
    }
    bool ok = false;
    switch (static_cast<MessageKind>(kind)) {
#define TESS_NET_DECODE_CASE(Name, id, channel, fields) \
    case MessageKind::Name:                             \
        ok = DecodeBody<Name>(r, out);                  \
        break;
        TESS_NET_TO_SERVER(TESS_NET_DECODE_CASE, TESS_NET_IGNORE_FIELD)
#undef TESS_NET_DECODE_CASE
        default:
            // A known kind travelling in the wrong direction gets its own text, which tells a
            // confused peer apart from a byte that is in neither table.
            error = IsToClientKind(kind)
                        ? "server message kind " + std::to_string(kind) + " (" +
                              std::string(MessageKindName(static_cast<MessageKind>(kind))) +
                              ") sent by a client"
                        : "unknown message kind " + std::to_string(kind);
            return false;
    }
    if (!ok) error = "malformed " + std::string(MessageKindName(static_cast<MessageKind>(kind)));
    return ok;
}

bool DecodeOne(ByteReader& r, ToClientMessage& out, std::string& error) {
    std::uint8_t kind = 0;
    if (!r.U8(kind)) {
        error = "truncated packet";
        return false;
    }
    bool ok = false;
    switch (static_cast<MessageKind>(kind)) {
#define TESS_NET_DECODE_CASE(Name, id, channel, fields) \
    case MessageKind::Name:                             \
        ok = DecodeBody<Name>(r, out);                  \
        break;
        TESS_NET_TO_CLIENT(TESS_NET_DECODE_CASE, TESS_NET_IGNORE_FIELD)
#undef TESS_NET_DECODE_CASE
        default:
            error = "unexpected message kind " + std::to_string(kind);
            return false;
    }
    if (!ok) error = "malformed " + std::string(MessageKindName(static_cast<MessageKind>(kind)));
    return ok;
}

template <class Variant>
bool DecodePacket(std::span<const std::uint8_t> packet, std::vector<Variant>& out,
                  std::string& error) {
    // `out` may already hold messages. Every failure cuts it back to this size, so a packet adds
    // all of its messages or none.
    const std::size_t first = out.size();
    if (packet.empty()) {
        error = "empty packet";
        return false;
    }
    ByteReader r(packet);
    // Nothing on the wire separates messages: each ends where its last field ends. Leftover bytes
    // are therefore read as the kind of a further message.
    while (!r.AtEnd()) {
        // Tested before decoding, so exactly 1024 messages pass and a packet with bytes left after
        // them is refused.
        if (out.size() - first >= kMaxMessagesPerPacket) {
            error = "too many messages in one packet";
            out.resize(first);
            return false;
        }
        Variant message;
        if (!DecodeOne(r, message, error)) {
            out.resize(first);
            return false;
        }
        out.push_back(std::move(message));
    }
    return true;
}

}  // namespace

bool CheckText(std::string_view text, const Text& bound) {
    // The limit counts bytes, not characters: "é" uses two in UTF-8. Testing it first also bounds
    // the scans below.
    if (text.size() > bound.max_bytes) return false;
    switch (bound.rule) {
        case TextRule::Utf8:
            return IsValidUtf8(text);
        case TextRule::Printable:
            return IsPrintableUtf8(text);
        case TextRule::Identifier:
            return IsIdentifier(text);
        case TextRule::ResourcePath:
            return IsResourcePath(text);
        case TextRule::Token:
            return IsToken(text);
    }
    // Reached only when the rule holds a value outside the cases above; such text is refused.
    return false;
}

bool EncodeField(ByteWriter& w, const NetValue& v, Value bound) {
    // The value is written before it is checked, so a false result leaves bytes in the writer.
    // EncodeMessage removes them by shrinking its buffer to the old size.
    EncodeValue(w, v);
    if (!IsFiniteValue(v)) return false;
    if (const auto* s = std::get_if<std::string>(&v)) {
        return s->size() <= bound.max_string_bytes && IsValidUtf8(*s);
    }
    return true;
}

bool DecodeToServerPacket(std::span<const std::uint8_t> packet, std::vector<ToServerMessage>& out,
                          std::string& error) {
    return DecodePacket(packet, out, error);
}

bool DecodeToClientPacket(std::span<const std::uint8_t> packet, std::vector<ToClientMessage>& out,
                          std::string& error) {
    return DecodePacket(packet, out, error);
}

// Reads just the first three values and ignores the rest, so the version is found even if the
// later fields of that Hello would not decode here. A packet that ends early gives an empty result
// at the read that fails.
std::optional<std::uint16_t> PeekHelloProtocol(std::span<const std::uint8_t> packet) {
    ByteReader r(packet);
    std::uint8_t kind = 0;
    std::uint32_t magic = 0;
    std::uint16_t protocol = 0;
    if (!r.U8(kind) || kind != static_cast<std::uint8_t>(MessageKind::Hello)) return std::nullopt;
    if (!r.U32(magic) || magic != kProtocolMagic || !r.U16(protocol)) return std::nullopt;
    return protocol;
}

std::string_view MessageKindName(MessageKind kind) {
    switch (kind) {
// The stringized name is a literal, so the returned view stays valid for the whole run.
#define TESS_NET_NAME_CASE(Name, id, channel, fields) \
    case MessageKind::Name:                           \
        return #Name;
        TESS_NET_TO_SERVER(TESS_NET_NAME_CASE, TESS_NET_IGNORE_FIELD)
        TESS_NET_TO_CLIENT(TESS_NET_NAME_CASE, TESS_NET_IGNORE_FIELD)
#undef TESS_NET_NAME_CASE
    }
    return "?";
}

bool IsToServerKind(std::uint8_t kind) {
    switch (static_cast<MessageKind>(kind)) {
#define TESS_NET_KIND_CASE(Name, id, channel, fields) case MessageKind::Name:
        TESS_NET_TO_SERVER(TESS_NET_KIND_CASE, TESS_NET_IGNORE_FIELD)
#undef TESS_NET_KIND_CASE
        return true;
        default:
            return false;
    }
}

bool IsToClientKind(std::uint8_t kind) {
    switch (static_cast<MessageKind>(kind)) {
#define TESS_NET_KIND_CASE(Name, id, channel, fields) case MessageKind::Name:
        TESS_NET_TO_CLIENT(TESS_NET_KIND_CASE, TESS_NET_IGNORE_FIELD)
#undef TESS_NET_KIND_CASE
        return true;
        default:
            return false;
    }
}

Channel ChannelOf(MessageKind kind) {
    switch (kind) {
#define TESS_NET_CHANNEL_CASE(Name, id, channel, fields) \
    case MessageKind::Name:                              \
        return Channel::channel;
        TESS_NET_TO_SERVER(TESS_NET_CHANNEL_CASE, TESS_NET_IGNORE_FIELD)
        TESS_NET_TO_CLIENT(TESS_NET_CHANNEL_CASE, TESS_NET_IGNORE_FIELD)
#undef TESS_NET_CHANNEL_CASE
    }
    // A kind outside both tables falls back to the reliable channel.
    return Channel::Reliable;
}

void PacketBuilder::Append(std::span<const std::uint8_t> encoded) {
    // Packets lie back to back in bytes_, with ends_ marking the closed ones and open_start_ the
    // one still filling. With a limit of 1200 and 1000 bytes open, adding 300 closes a packet at
    // offset 1000 and starts the next there; adding 200 would still fit. The test for an open size
    // above zero keeps an oversized first message from closing an empty packet.
    const std::size_t open_size = bytes_.size() - open_start_;
    if (open_size > 0 && open_size + encoded.size() > max_packet_bytes_) {
        ends_.push_back(bytes_.size());
        open_start_ = bytes_.size();
    }
    bytes_.insert(bytes_.end(), encoded.begin(), encoded.end());
}

}  // namespace tess::net
