#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "fonts.h"
#include "game/random.h"
#include "media/embedded.h"
#include "platform.h"
#include "sound.h"
#include "real_timing.h"
#include "tform1.h"

namespace {

// Qt gives its reason for not starting as the first message, then ends the process with an abort
// and a fatal message that speaks of reinstalling; the player gets the reason in one line.
QString startupReason;

void startupMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (startupReason.isEmpty()) startupReason = message.section('\n', 0, 0).trimmed();
    if (type != QtFatalMsg) return;
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY");
    std::fprintf(stderr, "melquad: cannot start: %s%s\n", qPrintable(startupReason),
                 noDisplay ? " (DISPLAY is not set)" : "");
    std::_Exit(EXIT_FAILURE);
}

// Connects the sound output once the window's first frame is out: the first Start then finds a
// ready stream on a sink that has had time to settle, and the frame waits for nothing.
class PrepareSoundAfterFirstFrame final : public QObject {
public:
    explicit PrepareSoundAfterFirstFrame(Sound& sound) : sound_(sound) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            watched->removeEventFilter(this);
            // A timer, not a zero-delay call: that would be a posted meta-call, which a pause
            // answering assistive technology sends, beside a clip playing on its own thread.
            QTimer::singleShot(1, this, [this] { sound_.prepare(); });
        }
        return false;
    }

private:
    Sound& sound_;
};

}  // namespace

int main(int argc, char* argv[]) {
    preferX11();
    const QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);

    QApplication::setApplicationName(QStringLiteral("melquad"));
    QApplication::setApplicationDisplayName(QStringLiteral("MELQUAD"));
    QApplication::setApplicationVersion(QStringLiteral(MELQUAD_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.melquad.melquad"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/MAINICON.ico")));
    installFontSubstitutes();

    Sound sound;
    RealTiming timing(sound);
    game::ClockRandom random;
    TForm1 form(timing, media::embedded(), random);
    form.setPressStarted([&sound] { sound.wake(); });
    form.showAtHome();
    // The window system's expose comes through the event loop, after this.
    PrepareSoundAfterFirstFrame prepare(sound);
    if (QWindow* window = form.windowHandle()) window->installEventFilter(&prepare);
    return QApplication::exec();
}
