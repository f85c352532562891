/*
 * Runs the game as a child process with a scripted walk, has it save a screenshot, and samples the
 * picture for sky above and ground below. Execute collects the exit status and all output; that
 * output decides whether a failed run means the window could not start, which skips the test, or a
 * real failure.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

struct ProcessResult {
    // Stays -1 when the pipe cannot be opened, and is also -1 when the process did not exit
    // normally.
    int status = -1;
    std::string output;
};

ProcessResult Execute(const std::string& command) {
    ProcessResult run;
    // popen captures standard output alone, so the redirect adds the error messages that
    // WindowCouldNotStart searches for.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    // fgets takes at most 511 characters at a time; a longer line arrives in pieces that are
    // joined again in `output`.
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The match is on message text, so rewording one of these messages in the game would turn a skip
// into a failure.
bool WindowCouldNotStart(const std::string& output) {
    return output.find("SDL cannot") != std::string::npos ||
           output.find("no OpenGL 3.3 core context") != std::string::npos ||
           output.find("older than 3.3") != std::string::npos;
}

struct Pixel {
    int r, g, b;
};

class Screenshot {
public:
    explicit Screenshot(const std::string& path) {
        // The final 3 asks for RGB whatever the file holds, which is why At steps by three bytes;
        // channels_ receives the file's own count.
        data_ = stbi_load(path.c_str(), &width_, &height_, &channels_, 3);
    }
    ~Screenshot() { stbi_image_free(data_); }
    bool Loaded() const { return data_ != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Pixel At(int x, int y) const {
        const unsigned char* p = data_ + (static_cast<std::size_t>(y) * width_ + x) * 3;
        return {p[0], p[1], p[2]};
    }

private:
    unsigned char* data_ = nullptr;
    int width_ = 0, height_ = 0, channels_ = 0;
};

bool SkyLike(Pixel p) {
    // Blue must be bright and clearly above red: (100, 120, 130) passes, (100, 110, 112) fails
    // because 112 is not above 115.
    return p.b > p.r + 15 && p.b > 110;
}

// Single player in the window under Xvfb with Mesa: a scripted walk, then a screenshot
// that must show a real scene.
TEST(WindowSmoke, SinglePlayerScreenshotShowsSkyAndGround) {
    const char* binDir = std::getenv("TESS_TEST_BIN_DIR");
    ASSERT_NE(binDir, nullptr) << "TESS_TEST_BIN_DIR is not set";
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tess_smoke_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path shot = dir / "smoke.png";
    const std::string command = std::string(binDir) +
                                "/tessmara --mode SinglePlayer --frames 120 --script " +
                                TESS_TEST_SCRIPTS_DIR "/walk_and_jump.json --data-dir " +
                                (dir / "data").string() + " --screenshot " + shot.string();
    const ProcessResult run = Execute(command);
    if (run.status != 0 && WindowCouldNotStart(run.output)) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "the window could not start here: " << run.output;
    }
    ASSERT_EQ(run.status, 0) << run.output;
    Screenshot image(shot.string());
    ASSERT_TRUE(image.Loaded());
    EXPECT_EQ(image.Width(), 1280);
    EXPECT_EQ(image.Height(), 720);

    std::set<int> colours;
    int skyTop = 0, skyBottom = 0, samplesTop = 0, samplesBottom = 0;
    for (int y = 0; y < image.Height(); y += 4) {
        for (int x = 0; x < image.Width(); x += 4) {
            const Pixel p = image.At(x, y);
            // Dropping two bits per channel merges near-equal shades, and the rest packs into 18
            // bits: (255, 128, 0) becomes 63, 32, 0 and the key 260096.
            colours.insert((p.r >> 2) << 12 | (p.g >> 2) << 6 | (p.b >> 2));
            const bool sky = SkyLike(p);
            // At 720 rows the top band is y below 144 and the bottom band y above 576; rows
            // between count for colours alone.
            if (y < image.Height() / 5) {
                ++samplesTop;
                skyTop += sky;
            } else if (y > image.Height() * 4 / 5) {
                ++samplesBottom;
                skyBottom += sky;
            }
        }
    }
    // A blank frame has one colour and the sky alone a few dozen.
    EXPECT_GT(colours.size(), 200u) << "the picture is nearly flat";
    // The top band holds 36 sampled rows of 320, or 11520 samples, so more than 1152 must look
    // like sky. The bottom band has 11200, of which fewer than 5600 may.
    EXPECT_GT(skyTop, samplesTop / 10) << "no sky at the top";
    EXPECT_LT(skyBottom, samplesBottom / 2) << "no ground at the bottom";
    std::filesystem::remove_all(dir);
}

}  // namespace
