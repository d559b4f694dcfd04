#include "platform.h"

#include <QtGlobal>

QByteArray preferredPlatforms(const QByteArray& display, const QByteArray& waylandDisplay,
                              const QByteArray& requested) {
    if (!requested.isEmpty() || display.isEmpty()) return {};
    // Wayland is tried only in a Wayland session: elsewhere its library would add its own
    // complaint to the one line that says why there is no window.
    return waylandDisplay.isEmpty() ? QByteArrayLiteral("xcb") : QByteArrayLiteral("xcb;wayland");
}

void preferX11() {
    const QByteArray platforms = preferredPlatforms(
        qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
    if (!platforms.isEmpty()) qputenv("QT_QPA_PLATFORM", platforms);
}
