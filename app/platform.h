#pragma once

#include <QByteArray>

// The window systems to ask Qt for, in order of preference, given the session's DISPLAY and
// WAYLAND_DISPLAY and the user's QT_QPA_PLATFORM; empty to leave the choice to Qt. Where an X
// server may answer (the desktop's own or XWayland) X11 comes first: there the window keeps its
// place and its title bar without buttons, which Wayland leaves to the compositor.
QByteArray preferredPlatforms(const QByteArray& display, const QByteArray& waylandDisplay,
                              const QByteArray& requested);

// Asks Qt for the preferred window systems; to be called before the application object exists.
void preferX11();
