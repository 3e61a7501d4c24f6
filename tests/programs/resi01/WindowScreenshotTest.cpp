// The resource master window as a person sees it, drawn offscreen by the
// real host against the real application server: browsing and adding, in
// each interface language. The pictures stay in the build tree's test
// artefacts (RESI01_<language>_browse.png, RESI01_<language>_insert.png).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <set>
#include <string>

#include "tests/appserver/ServerProcess.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::shellQuoted;
using ::testing::ElementsAre;
using ::testing::StartsWith;

class Resi01Window : public ::testing::TestWithParam<const char*> {
protected:
    Resi01Window() : server_((dir_ / "test.db").string()), registry_("ClientPath=" + (dir_ / "install").string()) {
        fs::create_directories(dir_ / "install");
        corvane::test::writeFile(dir_ / "install" / "TessaroC.ini",
                                 "[Server Information]\r\nComputerName=127.0.0.1\r\nServerPort=" +
                                     std::to_string(server_.port()) + "\r\n[Client Components]\r\nLangType=CHS\r\n");
        fs::create_directory_symlink(fs::path(CORVANE_DATA_DIR) / "MultiLanguage", dir_ / "install" / "MultiLanguage");
    }

    corvane::test::CommandRun runHost(const std::string& language, const std::string& script) {
        corvane::test::writeFile(dir_ / "window.script", script);
        return corvane::test::runCommand("QT_QPA_PLATFORM=offscreen " + shellQuoted(WORKCENTER_PATH) + " --modules " +
                                         shellQuoted(MODULE_FOLDER) + " --user DS --company DEMO --company-db DEMO" +
                                         " --password-file " + shellQuoted(passwordFile()) +
                                         " --server 127.0.0.1:" + std::to_string(server_.port()) + " --language " +
                                         language + " --script " + shellQuoted((dir_ / "window.script").string()));
    }

    std::string passwordFile() const {
        const fs::path file = dir_ / "DS.password";
        if (!fs::exists(file)) corvane::test::writeFile(file, corvane::test::demoPassword("DS") + "\n");
        return file.string();
    }

    // Distinct colours of one image row across the grid's rows: the
    // alternating row colours show as at least two light backgrounds.
    static std::set<QRgb> lightColoursDown(const QImage& image, int x, int top, int bottom) {
        std::set<QRgb> colours;
        for (int y = top; y < bottom; ++y) {
            QColor c = image.pixelColor(x, y);
            if (c.lightness() > 200) colours.insert(c.rgb());
        }
        return colours;
    }

    corvane::test::TempDir dir_;
    corvane::test::ServerProcess server_;
    corvane::test::ScopedRegistry registry_;
};

TEST_P(Resi01Window, BrowsingAndAddingAreDrawnAsAPersonSeesThem) {
    const std::string language = GetParam();
    const fs::path browse = corvane::test::artefactPath("RESI01_" + language + "_browse.png");
    const fs::path insert = corvane::test::artefactPath("RESI01_" + language + "_insert.png");
    // Browsing on the browse page; adding; closing without saving (D 000001).
    corvane::test::CommandRun run =
        runHost(language, "open RESI01 2\nclick tbsBrowse\nscreenshot " + browse.string() + "\nkey F5\nscreenshot " +
                              insert.string() + "\nanswer 7\nclose\n");
    EXPECT_THAT(run.lines,
                ElementsAre("EVENT 256", "EVENT 272", StartsWith("MSG D 000001 "), "EVENT 320", "EVENT 304"));
    EXPECT_EQ(run.exitCode, 0);

    QImage browsing(QString::fromStdString(browse.string()));
    QImage adding(QString::fromStdString(insert.string()));
    ASSERT_FALSE(browsing.isNull());
    ASSERT_FALSE(adding.isNull());
    EXPECT_GE(browsing.width(), 700);
    EXPECT_GE(browsing.height(), 400);
    EXPECT_EQ(browsing.size(), adding.size());
    // The browse page's grid, in its lower half, alternates its rows' colours.
    EXPECT_GE(lightColoursDown(browsing, browsing.width() / 3, browsing.height() / 3, browsing.height() * 3 / 4).size(),
              2u);
    EXPECT_NE(browsing, adding);
}

INSTANTIATE_TEST_SUITE_P(Languages, Resi01Window, ::testing::Values("CHS", "CHT", "ENG"));

}  // namespace
