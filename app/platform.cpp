#include "platform.h"

#include <QtGlobal>

QByteArray preferredPlatforms(const QByteArray& display, const QByteArray& requested) {
    if (!requested.isEmpty() || display.isEmpty()) return {};
    return QByteArrayLiteral("xcb;wayland");
}

void preferX11() {
    const QByteArray platforms =
        preferredPlatforms(qgetenv("DISPLAY"), qgetenv("QT_QPA_PLATFORM"));
    if (!platforms.isEmpty()) qputenv("QT_QPA_PLATFORM", platforms);
}
