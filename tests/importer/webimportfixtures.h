#pragma once

// Sealed control files and a configured control-file key for the tests of
// the web ride catalogue import.

#include "ridefixtures.h"

#include "importer/sealedstorage.h"
#include "importer/vmrtfileparser.h"
#include "network/networkaccessmanager.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "tests/support/web/webclientfixture.h"

#include <QSettings>
#include <QString>

#include <memory>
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

// The fake service with its ride catalogue, and the network the importer
// downloads through, as a test case's initTestCase starts them.
struct WebImportService
{
    std::unique_ptr<velomira::test::TestEnvironment> env;
    velomira::test::WebClientFixture web;
    std::unique_ptr<velomira::test::FakeRideCatalogue> catalogue;
    std::unique_ptr<velomira::network::NetworkAccessManager> network;

    bool start()
    {
        env = std::make_unique<velomira::test::TestEnvironment>();
        qRegisterMetaType<std::vector<RealLifeVideo>>();
        if (!web.startService())
            return false;
        web.makeClient();
        catalogue = std::make_unique<velomira::test::FakeRideCatalogue>(web.service());
        QSettings().setValue("webApi/staticFileHostUrl", catalogue->staticFileHostUrl());
        configureControlFileKey();
        network = std::make_unique<velomira::network::NetworkAccessManager>();
        return true;
    }
};

} // namespace fixtures
