/*
 * Checks the wire format from both sides: what the encoder writes must decode to an equal message,
 * and what the rules forbid must be refused by encoder and decoder alike. Valid messages go
 * through EncodeMessage, while forbidden ones are mostly written field by field with ByteWriter so
 * that they reach the decoder at all. The sample lists feed the round trip and are themselves
 * checked for completeness against the message variants. The later tests cover packets that hold
 * several messages, the version peek, the packet builder and the text rules.
 */
#include "platform/net/protocol_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "platform/net/nickname_bound_cases.h"

namespace tess::net {
namespace {

// The expectation sits in here so that a sample the encoder refuses is reported as an encoding
// failure, not only as a puzzling decode error later.
std::vector<std::uint8_t> Encode(const auto& message) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(EncodeMessage(bytes, message));
    return bytes;
}

// The result is dereferenced unchecked, so pass only values that PackValues accepts.
PackedValues Pack(std::initializer_list<NetValue> values) {
    return *PackValues(std::vector<NetValue>(values));
}

// One filled-in example of every message kind of both directions.
std::vector<ToServerMessage> ToServerSamples() {
    // The values mostly differ from zero and from their neighbours, so a field that is skipped or
    // swapped with another breaks the comparison. The list must hold exactly one sample per kind,
    // because a later test compares its size with the variant. A new message kind needs a new
    // entry here.
    RoomOptionsRecord options{8, true, false, {{"mode", std::string("DeathMatch")}, {"level", 3}}};
    return {
        Hello{kProtocolMagic, kProtocolVersion, "0.1.0", "Ana \xc3\xa9", "eu"},
        JoinLobby{"OnlineFreePlay", 1},
        LeaveLobby{},
        CreateRoom{"room one", options, true},
        JoinRoom{"room one"},
        JoinRandomRoom{8, 1, {{"level", 4, 2}}, true, "", options},
        LeaveRoom{},
        SetRoomFlags{false, false, 12},
        SetRoomProperties{{{"level", std::monostate{}}}},
        SetNickname{"Bo"},
        SetMaster{3},
        Instantiate{{10001, 10002},
                    "Vehicles/Car/Sedan (1)",
                    {1, 2, 3},
                    {0, 0.7f, 0, 0.7f},
                    2,
                    false,
                    1,
                    Pack({1, std::string("x")})},
        Destroy{10001},
        RequestOwnership{5001},
        TransferOwnership{5001, 2},
        DeclareSceneView{12, 1},
        Stream{
            {{10001, Pack({true, -7, 1.5f, Vector3{1, 2, 3}, Quaternion{}, std::string("a,b")})}}},
        Rpc{10001, 2, "Damage", Pack({12.5f, true, 0, std::string("Shot"), Vector3{}})},
        LoadScene{2},
        GuestCreate{},
        GuestSignIn{"0123abcd", "ffee"},
        AccountSignOut{},
        PlayerInfoRequest{},
    };
}

std::vector<ToClientMessage> ToClientSamples() {
    return {
        Refused{10, "protocol version 9 is not supported"},
        Welcome{kProtocolVersion, "0.1.0", "eu", 123456},
        LobbyJoined{"OnlineFreePlay", 1},
        LobbyLeft{},
        RoomJoined{"r", true, 2, 1, 8, true, true, 2, {{"k", 1.0f}}, {{1, "a"}, {2, "b"}}},
        RoomLeft{},
        RequestFailed{3, 7, "no open room matches"},
        MemberJoined{{3, "c"}},
        MemberLeft{3},
        MasterChanged{2},
        MemberNickname{2, "bee"},
        RoomFlags{false, true, 4},
        RoomPropertiesChanged{{{"k", std::string("v")}, {"gone", std::monostate{}}}},
        Instantiated{2, 0, {5001}, "Collectible", {0, 1, 0}, {}, 0, true, 1, Pack({})},
        InstantiateRefused{10001, 19},
        Destroyed{10001},
        OwnerChanged{5001, 3},
        OwnershipRequested{5001, 3},
        StreamFrom{2, 99, {{20001, Pack({false})}}},
        RpcFrom{2, 20001, "TAddKills", Pack({1})},
        SceneChanged{2},
        Kicked{13, "more than 400 messages per second"},
        GuestCreated{"00ff", "abcdef"},
        SignedIn{"00ff"},
        SignInFailed{16, "unknown player id or wrong secret"},
        SignedOut{},
        PlayerInfo{"00ff", 1700000000, 1700000100, {{"anonymous"}}},
    };
}

TEST(ProtocolCodec, EveryMessageKindSurvivesARoundTrip) {
    for (const ToServerMessage& sample : ToServerSamples()) {
        std::vector<std::uint8_t> bytes;
        std::visit(
            [&](const auto& m) {
                // The variants have an empty monostate alternative that is no message. std::visit
                // instantiates the lambda for it too, so the branch has to vanish at compile time.
                if constexpr (!std::is_same_v<std::decay_t<decltype(m)>, std::monostate>)
                    bytes = Encode(m);
            },
            sample);
        std::vector<ToServerMessage> decoded;
        std::string error;
        ASSERT_TRUE(DecodeToServerPacket(bytes, decoded, error)) << error;
        ASSERT_EQ(decoded.size(), 1u);
        // Variant equality compares the alternative first and then its contents, so a message
        // decoded as the wrong kind fails here as well.
        EXPECT_TRUE(decoded[0] == sample) << "kind index " << sample.index();
    }
    for (const ToClientMessage& sample : ToClientSamples()) {
        std::vector<std::uint8_t> bytes;
        std::visit(
            [&](const auto& m) {
                // As in the other direction, monostate is left out at compile time.
                if constexpr (!std::is_same_v<std::decay_t<decltype(m)>, std::monostate>)
                    bytes = Encode(m);
            },
            sample);
        std::vector<ToClientMessage> decoded;
        std::string error;
        ASSERT_TRUE(DecodeToClientPacket(bytes, decoded, error)) << error;
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_TRUE(decoded[0] == sample) << "kind index " << sample.index();
    }
}

TEST(ProtocolCodec, SamplesCoverEveryKindAndKindsAreDirectional) {
    // The added one stands for the monostate alternative. Only sizes are compared, so a kind
    // listed twice would hide one that is missing.
    EXPECT_EQ(ToServerSamples().size() + 1, std::variant_size_v<ToServerMessage>);
    EXPECT_EQ(ToClientSamples().size() + 1, std::variant_size_v<ToClientMessage>);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. A
    // kind byte may belong to neither direction, but not to both.
    for (int kind = 0; kind < 256; ++kind) {
        EXPECT_FALSE(IsToServerKind(static_cast<std::uint8_t>(kind)) &&
                     IsToClientKind(static_cast<std::uint8_t>(kind)));
    }
    EXPECT_EQ(ChannelOf(MessageKind::Stream), Channel::Unreliable);
    EXPECT_EQ(ChannelOf(MessageKind::StreamFrom), Channel::Unreliable);
    EXPECT_EQ(ChannelOf(MessageKind::Rpc), Channel::Reliable);
}

TEST(ProtocolCodec, SeveralMessagesShareAPacket) {
    std::vector<std::uint8_t> bytes = Encode(JoinRoom{"a"});
    // EncodeMessage appends to the buffer. No message count is written in front, so the decoder
    // carries on until the bytes run out and keeps the order.
    EncodeMessage(bytes, LeaveRoom{});
    EncodeMessage(bytes, SetNickname{"n"});
    std::vector<ToServerMessage> decoded;
    std::string error;
    ASSERT_TRUE(DecodeToServerPacket(bytes, decoded, error)) << error;
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<SetNickname>(decoded[2]));
}

// Hand-built bytes, since the encoder refuses to write most of these.
struct BadPacket {
    const char* name;
    std::function<void(ByteWriter&)> write;
};

// Writes a Hello in the decoder's field order without the encoder's checks, so that a forbidden
// nickname can be put on the wire. The other fields are valid, which leaves the nickname as the
// sole reason for a refusal.
void WriteHello(ByteWriter& w, std::string_view nickname) {
    w.U8(static_cast<std::uint8_t>(MessageKind::Hello));
    w.U32(kProtocolMagic);
    w.U16(kProtocolVersion);
    w.Text("1.0");
    w.Text(nickname);
    w.Text("");
}

// One entry for view 10001 holding one value, whose raw bytes the caller supplies: the tag first,
// then its payload. This allows tags and floats that no NetValue would produce.
void WriteStreamOfOneValue(ByteWriter& w, std::initializer_list<std::uint8_t> value) {
    w.U8(static_cast<std::uint8_t>(MessageKind::Stream));
    w.VarU64(1);
    w.VarI64(10001);
    w.VarU64(1);
    for (std::uint8_t b : value) w.U8(b);
}

TEST(ProtocolCodec, DecoderRefusesWhatTheTableForbids) {
    // Each case should break one rule and be valid up to that point, or a different check may
    // refuse it and the intended one goes untested.
    const std::vector<BadPacket> cases = {
        {"empty packet", [](ByteWriter&) {}},
        {"unknown kind", [](ByteWriter& w) { w.U8(200); }},
        {"server kind from a client",
         [](ByteWriter& w) {
             // The message is complete and correct for the other direction, so the kind byte alone
             // must cause the refusal.
             w.U8(static_cast<std::uint8_t>(MessageKind::RpcFrom));
             w.VarI64(2);
             w.VarI64(20001);
             w.Text("Damage");
             w.VarU64(0);
         }},
        {"truncated field",
         [](ByteWriter& w) { w.U8(static_cast<std::uint8_t>(MessageKind::Destroy)); }},
        {"trailing byte",
         [](ByteWriter& w) {
             // The Destroy is complete, and the byte after it is taken as the start of another
             // message. The decoded list must still end up empty: one bad message discards the
             // good ones before it in the packet.
             w.U8(static_cast<std::uint8_t>(MessageKind::Destroy));
             w.VarI64(1);
             w.U8(0xee);
         }},
        {"10 kB nickname", [](ByteWriter& w) { WriteHello(w, std::string(10000, 'a')); }},
        {"control character in nickname", [](ByteWriter& w) { WriteHello(w, "evil\nline"); }},
        {"invalid UTF-8 nickname", [](ByteWriter& w) { WriteHello(w, "\xc0\xaf"); }},
        {"enum out of range",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::JoinLobby));
             w.Text("x");
             w.U8(7);
         }},
        {"bool that is neither 0 nor 1",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::SetRoomFlags));
             w.U8(2);
             w.U8(0);
             w.VarI64(0);
         }},
        {"player limit out of range",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::SetRoomFlags));
             w.U8(1);
             w.U8(1);
             w.VarI64(100000);
         }},
        {"int32 that overflows",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::Destroy));
             // 2^40 fits the 64-bit varint but not the 32-bit view id, so the range has to be
             // checked after reading and not cut off by a cast.
             w.VarI64(std::int64_t{1} << 40);
         }},
        {"varint longer than ten bytes",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::Destroy));
             // A varint carries seven bits per byte, so ten bytes cover 64 bits. All eleven bytes
             // here have the continuation bit set, and a reader without a limit would keep
             // shifting past the width of its integer.
             for (int i = 0; i < 11; ++i) w.U8(0xff);
         }},
        {"NaN position",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::Instantiate));
             w.VarU64(1);
             w.VarI64(10001);
             w.Text("PlayerPref");
             // Three floats of position, four of rotation, three single-byte fields and an
             // argument count of zero follow the path. Only the first float is bad.
             w.F32(std::numeric_limits<float>::quiet_NaN()), w.F32(0), w.F32(0);
             w.F32(0), w.F32(0), w.F32(0), w.F32(1);
             w.U8(0), w.U8(0), w.U8(0);
             w.VarU64(0);
         }},
        {"infinite stream value",
         [](ByteWriter& w) {
             // After the tag, the four bytes read as little-endian 0x7f800000, which is positive
             // infinity.
             WriteStreamOfOneValue(w, {4, 0, 0, 0x80, 0x7f});
         }},
        {"unknown value tag", [](ByteWriter& w) { WriteStreamOfOneValue(w, {9}); }},
        {"resource path that climbs",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::Instantiate));
             w.VarU64(1);
             w.VarI64(10001);
             w.Text("../../etc/passwd");
             for (int i = 0; i < 7; ++i) w.F32(0);
             w.U8(0), w.U8(0), w.U8(0);
             w.VarU64(0);
         }},
        {"RPC method that is no identifier",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::Rpc));
             w.VarI64(10001);
             w.U8(0);
             w.Text("Damage; drop");
             w.VarU64(0);
         }},
        {"33 RPC arguments",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::Rpc));
             w.VarI64(10001);
             w.U8(0);
             w.Text("Damage");
             w.VarU64(33);
             // The True tag has no payload, so 33 bytes really do supply all 33 arguments. The
             // packet isn't short, and only the count can be refused.
             for (int i = 0; i < 33; ++i) w.U8(static_cast<std::uint8_t>(ValueTag::True));
         }},
        {"entry count larger than the packet",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::Stream));
             // Sixty entries are announced and none follow. The decoder has to fail when the bytes
             // run out instead of relying on the count.
             w.VarU64(60);
         }},
        {"nine view ids",
         [](ByteWriter& w) {
             w.U8(static_cast<std::uint8_t>(MessageKind::Instantiate));
             w.VarU64(9);
         }},
    };
    for (const BadPacket& c : cases) {
        std::vector<std::uint8_t> bytes;
        ByteWriter w(bytes);
        c.write(w);
        std::vector<ToServerMessage> decoded;
        std::string error;
        EXPECT_FALSE(DecodeToServerPacket(bytes, decoded, error)) << c.name;
        // A failed decode must leave no messages behind and must say why.
        EXPECT_TRUE(decoded.empty()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(ProtocolCodec, EncoderRefusesWhatTheDecoderWouldRefuse) {
    // One buffer is shared by all the calls, and the last check needs it to be empty. A refused
    // message may not leave half its bytes behind, since the buffer may already hold other
    // messages of the same packet.
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(EncodeMessage(bytes, SetNickname{std::string(65, 'a')}));
    EXPECT_FALSE(EncodeMessage(bytes, Rpc{1, 0, "bad name", {}}));
    EXPECT_FALSE(EncodeMessage(bytes, Instantiate{{1}, "a/../b", {}, {}, 0, false, 0, {}}));
    EXPECT_FALSE(EncodeMessage(bytes, SetRoomFlags{true, true, 256}));
    EXPECT_FALSE(EncodeMessage(bytes, Instantiate{{1}, "A", {NAN, 0, 0}, {}, 0, false, 0, {}}));
    EXPECT_TRUE(bytes.empty());
}

TEST(ProtocolCodec, NicknameBoundIsExactInBytes) {
    for (const auto& c : testing::NicknameBoundCases()) {
        std::vector<std::uint8_t> encoded;
        EXPECT_EQ(EncodeMessage(encoded, SetNickname{c.nickname}), c.accepted) << c.name;

        // The decoder is tested with hand-written bytes, because the encoder would refuse the long
        // names before they got this far. The last case has only 20 characters but 60 + 5 = 65
        // bytes, so both sides must refuse it.
        std::vector<std::uint8_t> hello;
        ByteWriter w(hello);
        WriteHello(w, c.nickname);
        std::vector<ToServerMessage> decoded;
        std::string error;
        EXPECT_EQ(DecodeToServerPacket(hello, decoded, error), c.accepted) << c.name << error;
        if (c.accepted) {
            ASSERT_EQ(decoded.size(), 1u) << c.name;
            EXPECT_EQ(std::get<Hello>(decoded[0]).nickname, c.nickname) << c.name;
        }
    }
}

TEST(ProtocolCodec, HelloVersionIsReadBeforeTheRest) {
    std::vector<std::uint8_t> bytes;
    ByteWriter w(bytes);
    w.U8(static_cast<std::uint8_t>(MessageKind::Hello));
    w.U32(kProtocolMagic);
    w.U16(999);
    w.U8(0xff);  // a future version's fields, unreadable to this one
    // The peek needs only the kind, the magic and the version. A full decode would fail on the
    // byte after them, and the two sides could not tell a version mismatch from garbage.
    EXPECT_EQ(PeekHelloProtocol(bytes), std::optional<std::uint16_t>(999));
    // Byte 0 is the kind and bytes 1 to 4 are the magic, so flipping this bit spoils the magic.
    // The version is still there but must no longer be reported.
    bytes[1] ^= 1;
    EXPECT_FALSE(PeekHelloProtocol(bytes).has_value());
}

TEST(ProtocolCodec, PacketBuilderStartsANewPacketWhenFull) {
    // At 4 bytes each, eight Destroy messages fill the 32 bytes exactly and the other two start a
    // second packet. The nickname doesn't fit beside them and goes into a third.
    PacketBuilder builder(32);
    for (int i = 0; i < 10; ++i) builder.Add(Destroy{100000 + i});  // 4 bytes each
    builder.Add(SetNickname{std::string(60, 'x')});                 // larger than a packet
    std::vector<std::size_t> sizes;
    int messages = 0;
    builder.Drain([&](std::span<const std::uint8_t> p) {
        sizes.push_back(p.size());
        std::vector<ToServerMessage> decoded;
        std::string error;
        EXPECT_TRUE(DecodeToServerPacket(p, decoded, error)) << error;
        messages += static_cast<int>(decoded.size());
    });
    EXPECT_EQ(messages, 11);
    ASSERT_GE(sizes.size(), 3u);
    // The last packet is exempt: a message larger than the limit is neither dropped nor split, but
    // sent alone in an oversized packet.
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_LE(sizes[i], 32u);
    EXPECT_TRUE(builder.Empty());
}

TEST(ProtocolCodec, TextRules) {
    // The length limit passed to CheckText is 64 and no text comes near it, so the rule alone
    // decides. The empty text shows how the rules differ: it is accepted as a Token but not as an
    // Identifier or a ResourcePath.
    struct Case {
        std::string text;
        TextRule rule;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"Vehicles/Car/Sedan (2)", TextRule::ResourcePath, true},
        {"Explosion Prefab", TextRule::ResourcePath, true},
        {"/abs", TextRule::ResourcePath, false},
        {"a//b", TextRule::ResourcePath, false},
        {"a/./b", TextRule::ResourcePath, false},
        {"a\\b", TextRule::ResourcePath, false},
        {"", TextRule::ResourcePath, false},
        {"UpdateDetails", TextRule::Identifier, true},
        {"", TextRule::Identifier, false},
        {"", TextRule::Token, true},
        {"ab-", TextRule::Token, false},
        {"caf\xc3\xa9", TextRule::Printable, true},
        {"tab\there", TextRule::Printable, false},
        {"\xc2\x85", TextRule::Printable, false},  // C1 control
        {"\xed\xa0\x80", TextRule::Utf8, false},   // surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckText(c.text, Text{64, c.rule}), c.ok) << c.text;
    }
}

}  // namespace
}  // namespace tess::net
