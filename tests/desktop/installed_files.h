/*
 * Lists each file the installed program is expected to own, relative to the prefix. The install
 * test prefixes every entry with "usr/". The package test compresses the manual page and adds the
 * package's documentation. appId ties the desktop entry, icon and metainfo names together.
 */
#pragma once

#include <QString>
#include <QStringList>

inline const QString appId = QStringLiteral("org.melquad.melquad");

// Every file the program installs, relative to the prefix.
inline QStringList installedFiles() {
    return {
        "games/melquad",
        "share/applications/" + appId + ".desktop",
        "share/icons/hicolor/16x16/apps/" + appId + ".png",
        "share/icons/hicolor/24x24/apps/" + appId + ".png",
        "share/icons/hicolor/32x32/apps/" + appId + ".png",
        "share/icons/hicolor/48x48/apps/" + appId + ".png",
        "share/icons/hicolor/64x64/apps/" + appId + ".png",
        "share/icons/hicolor/128x128/apps/" + appId + ".png",
        "share/icons/hicolor/256x256/apps/" + appId + ".png",
        "share/icons/hicolor/scalable/apps/" + appId + ".svg",
        "share/man/man6/melquad.6",
        "share/metainfo/" + appId + ".metainfo.xml",
    };
}
