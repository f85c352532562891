/*
 * Checks the typed value lists that streams and RPCs carry, from StreamWriter or PackValues
 * through the packed bytes and back to StreamReader or plain NetValues. The writer refuses what
 * cannot be sent, and the decoder checks the bytes again on arrival, so both ends are tested. The
 * last test covers the variable-length integers of ByteWriter and ByteReader.
 */
#include "platform/net/packed_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace tess {
namespace {

TEST(StreamValues, ReaderSeesTypesAndCountInOrder) {
    StreamWriter w(64);
    w.Write(true);
    w.Write(std::int32_t{-300000});
    w.Write(2.5f);
    w.Write(Vector3{1, 2, 3});
    w.Write(Quaternion{0, 0, 0, 1});
    w.Write("Fist,,");
    w.WriteNone();
    ASSERT_FALSE(w.Failed());

    StreamReader r(w.Values());
    EXPECT_EQ(r.Count(), 7u);
    bool b = false;
    std::int32_t i = 0;
    float f = 0;
    Vector3 v;
    // Starts as something other than the identity, so the check below proves that Read filled it
    // in.
    Quaternion q{1, 1, 1, 1};
    std::string s;
    // A read of the wrong type fails and does not move on.
    EXPECT_FALSE(r.Read(f));
    EXPECT_TRUE(r.Read(b) && b);
    EXPECT_TRUE(r.Read(i));
    EXPECT_EQ(i, -300000);
    EXPECT_TRUE(r.Read(f));
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(r.Read(v));
    EXPECT_EQ(v, (Vector3{1, 2, 3}));
    EXPECT_TRUE(r.Read(q));
    EXPECT_EQ(q, Quaternion::Identity());
    EXPECT_EQ(r.PeekType(), NetValueType::String);
    EXPECT_TRUE(r.Read(s));
    EXPECT_EQ(s, "Fist,,");
    EXPECT_TRUE(r.ReadText(s));  // none reads as an empty text
    EXPECT_EQ(s, "");
    EXPECT_EQ(r.Remaining(), 0u);
    // Past the last value a read fails and PeekType gives an empty optional.
    EXPECT_FALSE(r.Read(b));
    EXPECT_FALSE(r.PeekType().has_value());
}

TEST(StreamValues, WriterRefusesWhatTheWireCannotCarry) {
    struct Case {
        const char* name;
        std::function<void(StreamWriter&)> write;
    };
    const std::vector<Case> cases = {
        {"NaN", [](StreamWriter& w) { w.Write(std::numeric_limits<float>::quiet_NaN()); }},
        {"infinite vector",
         [](StreamWriter& w) {
             w.Write(Vector3{0, INFINITY, 0});
         }},
        {"more values than allowed",
         [](StreamWriter& w) {
             // The writer takes 64 values, so the 65th is the one that must fail.
             for (int i = 0; i < 65; ++i) w.Write(true);
         }},
        {"text over the limit",
         [](StreamWriter& w) { w.Write(std::string(net::kMaxValueStringBytes + 1, 'a')); }},
        {"invalid UTF-8", [](StreamWriter& w) { w.Write("\xff"); }},
        {"list over its byte limit",
         [](StreamWriter& w) {
             // Each text stays 8 bytes below the limit for a single string, so only their sum can
             // be too much.
             for (int i = 0; i < 3; ++i) w.Write(std::string(net::kMaxValueStringBytes - 8, 'a'));
         }},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh writer, or a failure left by the case before could pass for its
        // own.
        StreamWriter w(64);
        c.write(w);
        EXPECT_TRUE(w.Failed()) << c.name;
    }
}

TEST(StreamValues, PackedListsAreCheckedWhenDecoded) {
    const std::vector<NetValue> values = {std::monostate{}, false, std::int32_t{7}, 1.0f,
                                          std::string("ok")};
    const auto packed = net::PackValues(values);
    ASSERT_TRUE(packed.has_value());
    std::vector<std::uint8_t> wire;
    net::ByteWriter w(wire);
    net::EncodePackedValues(w, *packed);

    net::PackedValues decoded;
    net::ByteReader r(wire);
    ASSERT_TRUE(net::DecodePackedValues(r, decoded, 16));
    EXPECT_EQ(net::UnpackValues(decoded), values);

    net::ByteReader over_count(wire);
    // The list holds five values, so the bytes that passed with a limit of 16 must fail with a
    // limit of 4.
    EXPECT_FALSE(net::DecodePackedValues(over_count, decoded, 4));
    wire.pop_back();  // cut the last string short
    net::ByteReader truncated(wire);
    EXPECT_FALSE(net::DecodePackedValues(truncated, decoded, 16));
}

TEST(StreamValues, PositiveZeroFloatsTakeOnlyTheirTag) {
    struct Case {
        float value;
        std::size_t bytes;
    };
    // Only positive zero fits in the tag alone. The others take the tag and four bytes of float, 1
    // + 4 = 5. Negative zero is among them because the short form would lose its sign.
    for (const Case c : {Case{0.0f, 1}, Case{-0.0f, 5}, Case{1e-30f, 5}, Case{-2.0f, 5}}) {
        StreamWriter w(4);
        w.Write(c.value);
        ASSERT_EQ(w.Values().bytes.size(), c.bytes) << c.value;
        StreamReader r(w.Values());
        EXPECT_EQ(r.PeekType(), NetValueType::Float);
        // Starts away from zero, so a Read that succeeds without storing a value is noticed.
        float read = 7.0f;
        ASSERT_TRUE(r.Read(read));
        EXPECT_EQ(read, c.value);
        // Negative and positive zero compare equal, so the line above cannot tell them apart and
        // the sign needs its own check.
        EXPECT_EQ(std::signbit(read), std::signbit(c.value));
        // The relay's check accepts the short form too.
        std::vector<std::uint8_t> wire;
        net::ByteWriter bw(wire);
        net::EncodePackedValues(bw, w.Values());
        net::ByteReader br(wire);
        net::PackedValues decoded;
        EXPECT_TRUE(net::DecodePackedValues(br, decoded, 4));
        EXPECT_EQ(decoded, w.Values());
    }
}

TEST(ByteStream, VarintsKeepTheirRange) {
    std::vector<std::uint8_t> bytes;
    net::ByteWriter w(bytes);
    // All five are written as 64-bit values. The width is chosen by the reading call, so the
    // reader has to check the range.
    for (std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{INT32_MIN},
                           std::int64_t{INT32_MAX}, std::int64_t{INT64_MIN}}) {
        w.VarI64(v);
    }
    net::ByteReader r(bytes);
    std::int32_t small = 1;
    std::int64_t big = 1;
    EXPECT_TRUE(r.VarI32(small) && small == 0);
    EXPECT_TRUE(r.VarI32(small) && small == -1);
    EXPECT_TRUE(r.VarI32(small) && small == INT32_MIN);
    EXPECT_TRUE(r.VarI32(small) && small == INT32_MAX);
    // A refused read must not consume its bytes: the same number is read again below as 64 bits,
    // which works only if the position has not moved.
    const std::size_t before = r.Position();
    EXPECT_FALSE(r.VarI32(small));  // INT64_MIN does not fit 32 bits
    EXPECT_EQ(r.Position(), before);
    EXPECT_TRUE(r.VarI64(big) && big == INT64_MIN);
    EXPECT_TRUE(r.AtEnd());
}

}  // namespace
}  // namespace tess
