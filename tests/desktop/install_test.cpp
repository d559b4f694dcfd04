// `cmake --install` of the build tree into a scratch folder, and the validators over the result.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "desktop_files.h"
#include "installed_files.h"
#include "process.h"

namespace {

// Installs once for the whole suite into a temporary DESTDIR with prefix /usr, so files land under
// destdir/usr. SetUp then fails every test with the install log if that install failed. The
// directory lives until TearDownTestSuite.
class Installed : public testing::Test {
protected:
    static void SetUpTestSuite() {
        destdir = std::make_unique<QTemporaryDir>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With DESTDIR set, cmake --install stages everything under the temporary directory
        // instead of the real /usr.
        env.insert("DESTDIR", destdir->path());
        installLog = run(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", "/usr"}, env);
    }
    // Destroying the QTemporaryDir removes the staged tree.
    static void TearDownTestSuite() { destdir.reset(); }
    void SetUp() override {
        ASSERT_EQ(installLog.exitCode, 0)
            << installLog.out.toStdString() << installLog.err.toStdString();
    }

    static QString root() { return destdir->path() + "/usr"; }
    static QString path(const QString& relative) { return root() + "/" + relative; }
    static QString desktopFile() { return path("share/applications/" + appId + ".desktop"); }
    static QString metainfoFile() { return path("share/metainfo/" + appId + ".metainfo.xml"); }

    // Static inline members are shared by every test in the suite and filled once by
    // SetUpTestSuite.
    static inline std::unique_ptr<QTemporaryDir> destdir;
    static inline Finished installLog;
};

}  // namespace

TEST_F(Installed, PutsExactlyTheProgramEntryIconAndMetainfoUnderThePrefix) {
    // Equality means nothing is missing and nothing extra is installed. It relies on filesUnder
    // returning sorted paths relative to destdir, the same shape as the expected list.
    EXPECT_EQ(filesUnder(destdir->path()), [] {
        QStringList expected;
        for (const QString& file : installedFiles()) expected << "usr/" + file;
        expected.sort();
        return expected;
    }());
    EXPECT_TRUE(QFileInfo(path("games/melquad")).isExecutable());
}

TEST_F(Installed, DesktopEntryPassesTheValidatorAndLaunchesTheGame) {
    const Finished check = run("desktop-file-validate", {desktopFile()});
    EXPECT_EQ(check.exitCode, 0);
    // The validator prints nothing on a clean file, so any output at all (even a hint with exit
    // code 0) fails.
    EXPECT_EQ(check.out + check.err, "") << "hints, warnings or errors";

    const auto entry = desktopEntry(desktopFile());
    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(entry.value("Name"), "MELQUAD");
    EXPECT_TRUE(hasKana(entry.value("Comment"))) << entry.value("Comment").toStdString();
    EXPECT_TRUE(entry.value("Categories").split(';').contains("Game"));
    EXPECT_EQ(entry.value("Exec"), "melquad");
    EXPECT_EQ(entry.value("Icon"), appId);
    // The Icon value must resolve to a real hicolor icon, checked at 32x32.
    EXPECT_TRUE(
        QFile::exists(path("share/icons/hicolor/32x32/apps/" + entry.value("Icon") + ".png")));
}

TEST_F(Installed, MetainfoPassesTheValidatorsAndDescribesTheSameApplication) {
    // One run validates the metainfo file alone. The other runs over the whole staged tree, where
    // the desktop entry and metainfo are checked together. --no-net keeps both runs offline.
    for (const QStringList& args :
         {QStringList{"validate", "--no-net", "--strict", "--pedantic", metainfoFile()},
          QStringList{"validate-tree", "--no-net", "--strict", "--pedantic", destdir->path()}}) {
        const Finished check = run("appstreamcli", args);
        EXPECT_EQ(check.exitCode, 0) << args[0].toStdString() << ":\n" << check.out.toStdString();
        EXPECT_EQ(check.out.trimmed(), "✔ Validation was successful.") << args[0].toStdString();
    }

    const QDomElement component = metainfo(metainfoFile());
    ASSERT_FALSE(component.isNull());
    EXPECT_EQ(component.attribute("type"), "desktop-application");
    EXPECT_EQ(component.firstChildElement("id").text(), appId);
    EXPECT_EQ(component.firstChildElement("name").text(), "MELQUAD");
    EXPECT_FALSE(component.firstChildElement("summary").text().isEmpty());
    EXPECT_FALSE(component.firstChildElement("description").text().isEmpty());
    const QDomElement launchable = component.firstChildElement("launchable");
    EXPECT_EQ(launchable.attribute("type"), "desktop-id");
    EXPECT_EQ(launchable.text(), appId + ".desktop");
    EXPECT_EQ(component.firstChildElement("content_rating").attribute("type"), "oars-1.1");
    EXPECT_EQ(component.firstChildElement("provides").firstChildElement("binary").text(),
              "melquad");
    // The first release listed must carry the version of the build being tested.
    EXPECT_EQ(
        component.firstChildElement("releases").firstChildElement("release").attribute("version"),
        MELQUAD_VERSION);
}

TEST_F(Installed, ThemeIconsArePngsOfTheirSizes) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString icon =
            path(QString("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId));
        QFile file(icon);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << icon.toStdString();
        // A PNG starts with the bytes 0x89 'P' 'N' 'G'. The decoded size must then match the
        // directory, e.g. the 48x48 directory holds a 48 by 48 image.
        EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
        EXPECT_EQ(QImage(icon).size(), QSize(size, size));
    }
}

// Offscreen gives the QGuiApplication a platform without needing a display.
int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
