/*
 * Writes small images to the temporary directory and reads them back, then checks that failed
 * reads and writes return false and explain themselves through the error string.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/platform/Png.h"

namespace nb {
namespace {

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("nb_png_") + name)).string();
}

TEST(Png, RoundTripKeepsEveryPixelForBothChannelCounts) {
    for (int channels : {3, 4}) {
        Image image{5, 3, channels, {}};
        // The cast wraps modulo 256. As 37 is odd, values repeat only after 256 steps, so all of
        // the at most 60 bytes differ and a swapped row or channel would show.
        for (int i = 0; i < 5 * 3 * channels; ++i) image.pixels.push_back(uint8_t(i * 37 + channels));
        std::string path = TempPath("roundtrip.png");
        std::string error;
        ASSERT_TRUE(WritePng(path, image, &error)) << error;
        Image back;
        ASSERT_TRUE(ReadPng(path, back, &error)) << error;
        EXPECT_EQ(back.width, 5);
        EXPECT_EQ(back.height, 3);
        EXPECT_EQ(back.channels, channels);
        EXPECT_EQ(back.pixels, image.pixels);
        std::remove(path.c_str());
    }
}

TEST(Png, ErrorsNameTheFileAndTheFault) {
    std::string error;
    // 4 x 4 x 3 calls for 48 bytes, not 10.
    Image bad{4, 4, 3, std::vector<uint8_t>(10)};
    EXPECT_FALSE(WritePng(TempPath("bad.png"), bad, &error));
    EXPECT_NE(error.find("does not match"), std::string::npos) << error;

    Image ok{1, 1, 3, {1, 2, 3}};
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", ok, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;

    std::string notPng = TempPath("not.png");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // ReadPng opens the file.
    std::ofstream(notPng) << "hello";
    Image out;
    EXPECT_FALSE(ReadPng(notPng, out, &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
    std::remove(notPng.c_str());
}

} // namespace
} // namespace nb
