/*
 * Covers the path from pixels in memory to a PNG on disk, plus row flipping and generated
 * textures. A small gradient whose pixels all differ is written and read back through stb_image,
 * so the writer is judged by an independent decoder. File tests work in a folder made before and
 * removed after each of them.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>

#include "platform/render/png_writer.h"
#include "platform/render/texture_synth.h"

namespace tess {
namespace {

// Red follows the column and green the row, so swapped rows or columns show up. The casts wrap
// beyond 25 columns or 12 rows, which would make pixels repeat; the tests stay at 7 by 5 or less.
Image Gradient(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x * 10),
                                                     static_cast<std::uint8_t>(y * 20), 77, 255});
        }
    }
    return image;
}

class PngWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name in the path keeps the folders of different tests apart.
        dir = std::filesystem::temp_directory_path() /
              ("tess_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(PngWriterTest, WritesPixelsThatReadBackTheSame) {
    const Image image = Gradient(7, 5);
    const std::string path = (dir / "shot.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(path, image, &error)) << error;
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes the decoder return RGBA, the layout of the source image, so the
    // bytes compare directly.
    stbi_uc* read = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), read));
    stbi_image_free(read);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(PngWriterTest, FailsClearlyAndLeavesNoPartialFile) {
    std::string error;
    Image broken = Gradient(4, 4);
    // One byte short: 63 bytes where a 4 by 4 image needs 64.
    broken.pixels.pop_back();
    EXPECT_FALSE(WritePng((dir / "a.png").string(), broken, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WritePng((dir / "missing" / "b.png").string(), Gradient(2, 2), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    // Neither failure may leave anything behind, not even the folder that the second path names.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(ImageRows, FlipSwapsTopAndBottom) {
    Image image = Gradient(2, 3);
    const std::vector<std::uint8_t> before = image.pixels;
    FlipRows(image);
    // A row is 2 pixels * 4 bytes = 8 bytes. The first row must end up last, while the middle row
    // of three stays in place.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 8, image.pixels.end() - 8));
    EXPECT_TRUE(std::equal(before.begin() + 8, before.begin() + 16, image.pixels.begin() + 8));
}

TEST(Textures, NoiseTilesWithoutASeam) {
    for (TextureKind kind : {TextureKind::Noise, TextureKind::Grass, TextureKind::Ripples}) {
        const int k = static_cast<int>(kind);
        const Image image = MakeTexture(kind);
        ASSERT_TRUE(image.Valid());
        // The first and last columns are neighbours when the texture repeats.
        int worst = 0;
        for (int y = 0; y < image.height; ++y) {
            const std::size_t first = static_cast<std::size_t>(y * image.width) * 4;
            const std::size_t last = first + static_cast<std::size_t>(image.width - 1) * 4;
            // Compares the red channel only. The bytes are promoted to int before subtracting, so
            // the difference may be negative and needs the absolute value.
            worst = std::max(worst, std::abs(image.pixels[first] - image.pixels[last]));
        }
        EXPECT_LT(worst, 40) << "texture " << k;
    }
}

}  // namespace
}  // namespace tess
