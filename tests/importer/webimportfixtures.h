#pragma once

// Sealed control files and a configured control-file key for the tests of
// the web ride catalogue import.

#include "ridefixtures.h"

#include "importer/sealedstorage.h"
#include "importer/vmrtfileparser.h"

#include <QSettings>
#include <QString>

#include <vector>

namespace fixtures {

inline velomira::importer::ControlFileKeyPieces controlFileKey()
{
    return velomira::importer::ControlFileKeyPieces(QByteArray(32, '\x5a'), QByteArray(32, '\x17'),
                                                    QByteArray(32, '\x80'));
}

// The importer's parser reads its key from the settings.
inline void configureControlFileKey()
{
    const auto key = controlFileKey();
    QSettings settings;
    settings.beginGroup(QStringLiteral("controlFileKey"));
    settings.setValue(QStringLiteral("partA"), QString::fromLatin1(key.partA.toBase64()));
    settings.setValue(QStringLiteral("partB"), QString::fromLatin1(key.partB.toBase64()));
    settings.setValue(QStringLiteral("partC"), QString::fromLatin1(key.partC.toBase64()));
}

// A control file of so many points, one second apart heading north, sealed
// with the control-file key.
inline QByteArray sealedControlFile(int points = 60)
{
    std::vector<VmrtPoint> track;
    for (int i = 0; i < points; ++i)
        track.push_back({450000000 + i * 1000, 60000000, 10000 + i * 100});
    const velomira::importer::SealedStorage storage(controlFileKey());
    return storage.seal(vmrtBody(track, {{0, 0, 0, 0}}));
}

} // namespace fixtures
