#pragma once

#include <QString>
#include <QStringList>

namespace velomira::config {

// What the start-up found wrong with the settings file, and what it did.
struct SettingsFileReport
{
    // Where the damaged file was copied before anything wrote it; empty when it was sound.
    QString copy;
    // Nothing of the file could be trusted (bytes that are not text): every setting is at its default.
    bool allReset = false;
    // The settings that went back to their defaults, in the rider's words
    // (settingInWords(), settingOnLine()).
    QStringList reset;
    // The folder or file the settings cannot be saved to; empty when they can.
    QString unwritable;

    bool damaged() const { return !copy.isEmpty(); }
};

// Checks the INI settings file at `path` before anything writes to it. The
// INI reader skips what it cannot parse without a word, so the file is also
// checked line by line (text only, every line a section, a comment or a
// key=value pair, the last one whole) and the values of the rider's figures
// against their ranges; each line as the INI reader reads it (the escapes of
// its names, its quotes, a byte order mark before the first). A damaged file
// is first copied beside itself (".damaged-<time>"); then a file of bytes
// that are not text is removed, and otherwise only the keys that cannot be
// right (out of range, cut, after a header the reader would misplace them
// under) are. Whatever was put back to its default is listed in the report:
// a key by its name where its line still gives one, otherwise its line.
SettingsFileReport checkSettingsFile(const QString& path);

// A key of the settings file (as the INI reader names it) in the rider's
// words: a figure the check knows by its own name ("your weight"), any other
// by what it belongs to and what it is ("the bike "Vélo de route": its
// weight" for "zBikes/Vélo de route/weight", "rider name (onboarding)").
QString settingInWords(const QString& key);
// A line of the settings file that gave no key, in the rider's words.
QString settingOnLine(int line);

} // namespace velomira::config
