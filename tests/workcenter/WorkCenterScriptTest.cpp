// The work-centre host as a process: saving a window as a picture in
// script mode (what the picture holds cannot be said in output lines, so
// this case stays here; every other script case is a .test file under
// tests/scripts), and the host asked for a window where there is no display.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using corvane::test::shellQuoted;

// Width and height from a PNG's header; 0 x 0 when it is not a PNG.
std::pair<unsigned, unsigned> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto be32 = [&bytes](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {be32(16), be32(20)};
}

TEST(WorkCenterScriptTest, ScreenshotSavesTheWindowAsPngWherePathsAreRelativeToTheCallersFolder) {
    corvane::test::TempDir dir;
    corvane::test::writeFile(dir / "shot.script", "open TESTP01\nscreenshot pictures/testp01.png\nclose\n");
    std::filesystem::create_directory(dir / "pictures");
    // Both the script on the command line and the picture in the script
    // are named relative to the folder the host is run in.
    corvane::test::CommandRun run = corvane::test::runCommand(
        "cd " + shellQuoted(dir.path().string()) + " && QT_QPA_PLATFORM=offscreen " + shellQuoted(WORKCENTER_PATH) +
        " --modules " + shellQuoted(MODULE_FOLDER) + " --no-server --script shot.script");
    EXPECT_THAT(run.lines, ElementsAre("EVENT 256", "EVENT 272", "EVENT 320", "EVENT 304"));
    EXPECT_EQ(run.exitCode, 0);
    auto [width, height] = pngSize(corvane::test::readFile(dir / "pictures" / "testp01.png").value_or(""));
    EXPECT_EQ(width, 480u);
    EXPECT_GE(height, 200u);
}

TEST(WorkCenterScriptTest, WithoutADisplayTheHostSaysHowToRunIt) {
    corvane::test::CommandRun run = corvane::test::runCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                                              shellQuoted(WORKCENTER_PATH) + " --modules " +
                                                              shellQuoted(MODULE_FOLDER) + " --no-server TESTP01 2>&1");
    EXPECT_EQ(run.exitCode, 2);
    std::string said;
    for (const std::string& line : run.lines) said += line + "\n";
    EXPECT_THAT(said, HasSubstr("no display to show TESTP01 on"));
    EXPECT_THAT(said, HasSubstr("--script FILE"));
    EXPECT_THAT(said, HasSubstr("xvfb-run CorvaneWorkCenter TESTP01"));
}

}  // namespace
