// The Debian package built from debian/ by dpkg-buildpackage: what Debian's checker says of it, its
// control fields, contents and installability.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <iostream>

#include "desktop_files.h"
#include "installed_files.h"
#include "process.h"

namespace {

// The architecture comes from dpkg itself, giving
// PACKAGE_DIR/melquad_<version>_<architecture>.deb, the name dpkg-buildpackage produces for this
// build.
QString packageFile() {
    const QString arch = run("dpkg", {"--print-architecture"}).out.trimmed();
    return QString(PACKAGE_DIR "/melquad_%1_%2.deb").arg(MELQUAD_VERSION, arch);
}

// Parses the output of dpkg-deb -f. A "Key: value" line starts a field. A line beginning with a
// space continues the last field: it is appended after a newline with that space dropped, so
// Description holds the short line followed by the long text. Lines whose colon is missing or at
// position 0 are skipped.
QMap<QString, QString> controlFields() {
    QMap<QString, QString> fields;
    QString last;
    for (const QString& line : run("dpkg-deb", {"-f", packageFile()}).out.split('\n')) {
        if (line.startsWith(' ')) {
            fields[last] += "\n" + line.mid(1);
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            last = line.left(colon);
            fields.insert(last, line.mid(colon + 1).trimmed());
        }
    }
    return fields;
}

// The installed files as the package holds them: the manual page compressed, and the package's
// own documentation.
QStringList packagedFiles() {
    QStringList files = installedFiles();
    // Only manual pages gain the .gz suffix, e.g. share/man/man6/melquad.6 becomes
    // share/man/man6/melquad.6.gz.
    files.replaceInStrings(QRegularExpression("^(share/man/.*)$"), "\\1.gz");
    files << "share/doc/melquad/changelog.gz" << "share/doc/melquad/copyright";
    // Sorted so it can be compared with the sorted listings in the tests.
    files.sort();
    return files;
}

// For each library the program links, the packages here that hold a file by its name.
QList<QStringList> libraryPackages(const QString& program) {
    QList<QStringList> found;
    // objdump -p prints the dynamic section, where each NEEDED line names one library the program
    // links.
    const QString dynamic = run("objdump", {"-p", program}).out;
    const QRegularExpression needed(R"(^\s*NEEDED\s+(\S+)$)", QRegularExpression::MultilineOption);
    for (auto it = needed.globalMatch(dynamic); it.hasNext();) {
        QStringList packages;
        // dpkg -S prints lines such as "libfoo1:amd64: /usr/lib/libfoo.so.1". section(':', 0, -2)
        // drops the path after the last colon, the comma split separates several owners, and the
        // next section drops ":amd64", leaving "libfoo1". A library that no package holds gives an
        // empty list, which the dependency test then fails.
        const QString owners = run("dpkg", {"-S", "*/" + it.next().captured(1)}).out;
        for (const QString& line : owners.split('\n', Qt::SkipEmptyParts))
            for (const QString& owner : line.section(':', 0, -2).split(", "))
                packages << owner.section(':', 0, 0).trimmed();
        found << packages;
    }
    return found;
}

// Package names in a Depends field, alternatives included, without their versions.
QStringList packageNames(const QString& depends) {
    // Alternatives after "|" count as names too, and the first word drops any version constraint.
    // For example, "a (>= x), b | c" gives a, b, c.
    QStringList names;
    for (const QString& item : depends.split(QRegularExpression("[,|]")))
        names << item.trimmed().section(' ', 0, 0);
    return names;
}

// Fails each test early, with the expected path, when the package has not been built.
class Package : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(packageFile())) << packageFile().toStdString();
    }
};

}  // namespace

TEST_F(Package, ControlFieldsNameTheGameAndItsRuntimeDependencies) {
    const auto fields = controlFields();
    EXPECT_EQ(fields.value("Package"), "melquad");
    EXPECT_EQ(fields.value("Version"), MELQUAD_VERSION);
    EXPECT_EQ(fields.value("Architecture"), run("dpkg", {"--print-architecture"}).out.trimmed());
    EXPECT_EQ(fields.value("Section"), "games");
    EXPECT_EQ(fields.value("Priority"), "optional");
    // The maintainer field must carry an e-mail address in angle brackets.
    EXPECT_TRUE(fields.value("Maintainer").contains(QRegularExpression("<.+@.+>")));
    // The first line is the short description. A newline shows that continuation lines follow.
    EXPECT_FALSE(fields.value("Description").section('\n', 0, 0).isEmpty());
    EXPECT_TRUE(fields.value("Description").contains('\n')) << "no long description";
}

TEST_F(Package, DependsOnWhatTheProgramLinksAndWhatItLoadsAtRunTime) {
    QTemporaryDir root;
    ASSERT_EQ(run("dpkg-deb", {"-x", packageFile(), root.path()}).exitCode, 0);
    const QString depends = controlFields().value("Depends");
    const QStringList names = packageNames(depends);
    const QList<QStringList> linked = libraryPackages(root.path() + "/usr/games/melquad");
    // A well-linked program needs several libraries, so fewer than four found suggests objdump or
    // dpkg -S gave nothing.
    EXPECT_GE(linked.size(), 4) << "too few libraries found; is objdump there?";
    // For each linked library, at least one package that holds it must appear in Depends.
    for (const QStringList& holders : linked) {
        EXPECT_TRUE(std::any_of(holders.begin(), holders.end(),
                                [&](const QString& p) { return names.contains(p); }))
            << holders.join(" or ").toStdString() << " not in " << depends.toStdString();
    }
    // The font is looked up by name and the window system's plugin is loaded by Qt.
    for (const char* runtime : {"fonts-ipafont-gothic", "qt6-qpa-plugins"})
        EXPECT_TRUE(names.contains(runtime)) << runtime << " not in " << depends.toStdString();
}

TEST_F(Package, DebiansCheckerFindsNoErrorNoWarningAndNoMissingHardening) {
    const Finished lint = run("lintian", {"--display-info", "--pedantic", packageFile()});
    // Output is printed whether or not the test passes, so notes and informational lines stay
    // visible.
    std::cout << (lint.out + lint.err).toStdString();
    EXPECT_EQ(lint.exitCode, 0);
    // Any line starting "E: " or "W: ", or any mention of hardening anywhere, counts as a fault.
    const QRegularExpression faults(R"(^[EW]: |hardening)", QRegularExpression::MultilineOption);
    EXPECT_FALSE(lint.out.contains(faults)) << lint.out.toStdString();
}

TEST_F(Package, HoldsTheInstalledFilesOwnedByRootWithTheirModes) {
    QStringList files;
    for (const QString& line :
         run("dpkg-deb", {"-c", packageFile()}).out.split('\n', Qt::SkipEmptyParts)) {
        // dpkg-deb -c prints mode, owner/group, size, date, time and path, so the path is column
        // 5.
        const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 6) << line.toStdString();
        const QString mode = columns[0], path = columns[5];
        EXPECT_EQ(columns[1], "root/root") << path.toStdString();
        EXPECT_TRUE(path == "./" || path.startsWith("./usr/")) << path.toStdString();
        if (mode.startsWith('d')) {
            EXPECT_EQ(mode, "drwxr-xr-x") << path.toStdString();
            continue;
        }
        // mid(6) strips "./usr/", leaving paths relative to the prefix as in packagedFiles. "./"
        // itself is a directory and never reaches here.
        files << path.mid(6);
        // Only the program file is executable; every other file must be mode 644.
        EXPECT_EQ(mode, path.endsWith("/games/melquad") ? "-rwxr-xr-x" : "-rw-r--r--")
            << path.toStdString();
    }
    files.sort();
    EXPECT_EQ(files, packagedFiles());
}

TEST_F(Package, UnpackedIntoAScratchRootItValidatesAndTheProgramStarts) {
    QTemporaryDir root;
    ASSERT_EQ(run("dpkg-deb", {"-x", packageFile(), root.path()}).exitCode, 0);
    QStringList expected;
    for (const QString& file : packagedFiles()) expected << "usr/" + file;
    EXPECT_EQ(filesUnder(root.path()), expected);

    // The unpacked tree is validated again, strict but without --pedantic.
    const Finished tree =
        run("appstreamcli", {"validate-tree", "--no-net", "--strict", root.path()});
    EXPECT_EQ(tree.exitCode, 0) << tree.out.toStdString();
    const Finished entry = run("desktop-file-validate",
                               {root.path() + "/usr/share/applications/" + appId + ".desktop"});
    EXPECT_EQ(entry.exitCode, 0) << entry.out.toStdString();

    // The unpacked program finds everything it needs in itself and the system's libraries.
    QProcess game;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    game.setProcessEnvironment(env);
    endWithTheTest(game);
    game.start(root.path() + "/usr/games/melquad", {});
    ASSERT_TRUE(game.waitForStarted(5000));
    // Still running after 1.5 s counts as a successful start. An earlier exit fails and prints its
    // error output.
    EXPECT_FALSE(game.waitForFinished(1500)) << game.readAllStandardError().toStdString();
    // The process is terminated and reaped so it does not outlive the test.
    game.terminate();
    game.waitForFinished(5000);
}

// The package's own test, as autopkgtest runs it on the installed package, here on the unpacked
// one: the window is shown and a close request ends the program with status 0.
TEST_F(Package, ItsOwnTestPassesOnTheUnpackedProgram) {
    QTemporaryDir root;
    ASSERT_EQ(run("dpkg-deb", {"-x", packageFile(), root.path()}).exitCode, 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MELQUAD_PROGRAM", root.path() + "/usr/games/melquad");
    // The script is told which program to run through MELQUAD_PROGRAM rather than using an
    // installed copy.
    const Finished test = run(SOURCE_DIR "/debian/tests/starts-and-closes", {}, env);
    std::cout << (test.out + test.err).toStdString();
    EXPECT_EQ(test.exitCode, 0) << test.err.toStdString();
}

TEST_F(Package, AptResolvesItsDependenciesHere) {
    const Finished dryRun =
        run("apt-get", {"install", "--simulate", "--no-install-recommends", packageFile()});
    EXPECT_EQ(dryRun.exitCode, 0) << dryRun.out.toStdString() << dryRun.err.toStdString();
    // Either an Inst or Conf line for melquad, or apt's note that it is already the newest
    // version, shows the dependencies resolved.
    EXPECT_TRUE(dryRun.out.contains(QRegularExpression("^(Inst|Conf) melquad ",
                                                       QRegularExpression::MultilineOption)) ||
                dryRun.out.contains("melquad is already the newest version"))
        << dryRun.out.toStdString();
}

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    // No GUI is used in this process, so a core application is enough.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
