/*
 * Gives each test its own temporary directory and collects log lines in a vector. SetUp swaps in a
 * capturing log sink, and TearDown puts the previous one back before the directory goes.
 */
#pragma once
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace nb::test {

// A fresh folder per test and a capture of the log.
class PrefsTestDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "nb-prefs-XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern holds the real path only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        previousSink = SetLogSink([this](std::string_view line) { logLines.emplace_back(line); });
    }
    void TearDown() override {
        SetLogSink(std::move(previousSink));
        std::error_code ec;
        // Deleting entries needs owner rights on the directory, so they are restored first; ec
        // keeps both calls from throwing.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }
    std::string PathIn(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
    std::vector<std::string> logLines;

private:
    LogSink previousSink;
};

} // namespace nb::test
