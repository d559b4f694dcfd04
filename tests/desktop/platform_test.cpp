// The window system the program asks Qt for: the rule, and the real program in a session that
// offers both Wayland and X11 (a headless Weston with XWayland).
#include "app/platform.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <optional>
#include <string>

#include "process.h"

TEST(PreferredPlatforms, X11FirstWhereDisplayIsSetUnlessTheUserChose) {
    const struct {
        const char* display;
        const char* wayland;
        const char* requested;
        const char* expected;
    } cases[] = {
        {":0", "wayland-0", "", "xcb;wayland"},  // Wayland only when no X server answers
        {":0", "", "", "xcb"},                   // no Wayland session to fall back to
        {":0", "wayland-0", "wayland", ""},      // the user's own choice stands
        {":0", "", "offscreen", ""},
        {"", "wayland-0", "", ""},  // no X server to prefer: Qt's default
        {"", "", "xcb", ""},
    };
    for (const auto& [display, wayland, requested, expected] : cases)
        EXPECT_EQ(preferredPlatforms(display, wayland, requested), expected)
            << "DISPLAY=" << display << " WAYLAND_DISPLAY=" << wayland
            << " QT_QPA_PLATFORM=" << requested;
}

TEST(PreferredPlatforms, PreferX11SetsQtsVariableOnlyWhenTheUserLeftItUnset) {
    qputenv("DISPLAY", ":5");
    qputenv("WAYLAND_DISPLAY", "wayland-5");
    qunsetenv("QT_QPA_PLATFORM");
    preferX11();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb;wayland");
    qputenv("QT_QPA_PLATFORM", "wayland");
    preferX11();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), "wayland");
    qunsetenv("QT_QPA_PLATFORM");
}

namespace {

// A headless Weston with XWayland in a private runtime folder, stopped with the object.
class Weston {
public:
    Weston() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());  // QTemporaryDir makes it 0700
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        endWithTheTest(server_);
        // The window manager's own account of each X11 window it maps goes to the log too.
        server_.start("weston",
                      {"--backend=headless-backend.so", "--xwayland", "--socket=" + socket(),
                       "--idle-time=0", "--log=" + log(), "--logger-scopes=log,xwm-wm-x11"});
        if (!server_.waitForStarted(5000)) return;
        const QRegularExpression listening(R"(xserver listening on display (:\d+))");
        QElapsedTimer clock;
        clock.start();
        while (display_.isEmpty() && server_.state() == QProcess::Running &&
               clock.elapsed() < 10000) {
            QThread::msleep(100);
            display_ = listening.match(logText()).captured(1);
        }
    }
    ~Weston() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    // Why it did not start, for the skip message.
    QString failure() {
        return server_.errorString() + "; " + logText().right(600) +
               QString::fromUtf8(server_.readAll().right(300));
    }
    const QString& display() const { return display_; }
    QString logText() const {
        QFile file(log());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString socket() const { return "melquad-test"; }
    QString runtimeDir() const { return runtime_.path(); }

private:
    QString log() const { return runtime_.filePath("weston.log"); }

    QTemporaryDir runtime_;
    QProcess server_;
    QString display_;
};

// The game's main window on an X display (its class names it; a one-pixel leader shares its
// title), or nothing while there is none.
std::optional<QString> gameWindow(const QString& display) {
    const QString tree = run("xwininfo", {"-display", display, "-root", "-tree"}).out;
    const auto m =
        QRegularExpression(R"((0x[0-9a-f]+) "MELQUAD": \("melquad" "melquad"\))").match(tree);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

QString property(const QString& display, const QString& id, const QString& name) {
    return run("xprop", {"-display", display, "-id", id, name}).out;
}

qint64 windowPid(const QString& display, const QString& id) {
    return QRegularExpression(R"(= (\d+))")
        .match(property(display, id, "_NET_WM_PID"))
        .captured(1)
        .toLongLong();
}

// Where the window stood when it asked to be mapped ("x,y"), as Weston's window manager logged
// it: the place it gives the window, or nothing before the request.
std::optional<std::string> mappedAt(const QString& westonLog, const QString& id) {
    const QString window = QString::number(id.toUInt(nullptr, 16));
    const auto m = QRegularExpression(R"(XCB_MAP_REQUEST \(window )" + window +
                                      R"(, [^)]*@ (-?\d+),(-?\d+)\))")
                       .match(westonLog);
    if (!m.hasMatch()) return std::nullopt;
    return (m.captured(1) + "," + m.captured(2)).toStdString();
}

class WaylandSession : public testing::Test {
protected:
    void SetUp() override {
        if (weston.display().isEmpty())
            GTEST_SKIP() << "a headless Weston with XWayland could not start here, so the "
                            "session with both Wayland and X11 is not tried: "
                         << weston.failure().toStdString();
    }
    void TearDown() override {
        game.terminate();
        game.waitForFinished(5000);
    }

    void startGame(const QString& display, const std::optional<QString>& requested) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", weston.runtimeDir());
        env.insert("WAYLAND_DISPLAY", weston.socket());
        env.insert("DISPLAY", display);
        env.remove("QT_QPA_PLATFORM");
        if (requested) env.insert("QT_QPA_PLATFORM", *requested);
        env.insert("PULSE_SERVER", "unix:/nonexistent/melquad-tests/native");
        env.insert("XDG_SESSION_TYPE", "wayland");
        game.setProcessEnvironment(env);
        endWithTheTest(game);
        game.start(MELQUAD_EXECUTABLE, {});
        ASSERT_TRUE(game.waitForStarted(5000));
    }

    Weston weston;
    QProcess game;
};

}  // namespace

TEST_F(WaylandSession, TheWindowIsAnX11WindowAtItsPlace) {
    startGame(weston.display(), std::nullopt);
    std::optional<QString> window;
    std::optional<std::string> mapped;
    for (int tries = 0; tries < 100 && !mapped; ++tries) {
        QThread::msleep(100);
        window = gameWindow(weston.display());
        if (window) mapped = mappedAt(weston.logText(), *window);
    }
    ASSERT_TRUE(window) << "no X11 window of the game; it ran on Wayland. "
                        << game.readAllStandardError().toStdString();
    EXPECT_EQ(windowPid(weston.display(), *window), game.processId());
    // Weston 10 places an X11 window where it stood when it asked to be mapped, and the X server
    // learns where the frame went only if the compositor moves the window again later, which
    // sometimes never happens: the X server's idea of the window's place proves nothing here.
    // What the program controls is what it asks for.
    ASSERT_TRUE(mapped) << "Weston's window manager logged no map request for "
                        << window->toStdString();
    EXPECT_EQ(*mapped, "277,99");
    EXPECT_TRUE(property(weston.display(), *window, "WM_NORMAL_HINTS")
                    .contains("user specified location: 277, 99"))
        << property(weston.display(), *window, "WM_NORMAL_HINTS").toStdString();
}

// The same session with the user's choice of Wayland: the game runs, and not on X11.
TEST_F(WaylandSession, TheUsersChoiceOfWaylandStands) {
    startGame(weston.display(), QString("wayland"));
    QThread::msleep(3000);
    ASSERT_EQ(game.state(), QProcess::Running) << game.readAllStandardError().toStdString();
    EXPECT_FALSE(gameWindow(weston.display()));
}

TEST_F(WaylandSession, WithNoXServerAnsweringTheGameRunsOnWayland) {
    int unused = 90;
    while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(unused))) ++unused;
    startGame(QString(":%1").arg(unused), std::nullopt);
    QThread::msleep(3000);
    EXPECT_EQ(game.state(), QProcess::Running) << game.readAllStandardError().toStdString();
}

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
