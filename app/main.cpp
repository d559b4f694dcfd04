#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "fonts.h"
#include "game/random.h"
#include "media/embedded.h"
#include "platform.h"
#include "sound.h"
#include "timing.h"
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
    form.showAtHome();
    return QApplication::exec();
}
