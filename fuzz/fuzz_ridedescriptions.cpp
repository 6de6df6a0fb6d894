// The ride descriptions, through the importer itself: the first byte picks
// whether the rest is the archive the static file host serves (its first
// ".json" entry is the list) or the cache file kept from an earlier one. The
// host is a folder the importer reads through a file address.
#include "fuzzsupport.h"

#include "importer/ridedescriptionimporter.h"
#include "network/networkaccessmanager.h"

#include <QDir>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

using velomira::importer::RideDescriptionImporter;

namespace {

QString folder(const QString& name)
{
    const QString path = velomira::fuzz::scratchFolder().filePath(name);
    QDir().mkpath(path);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velomira::fuzz::initialise();
    // The importer notes when it last checked the host; that note stays in the scratch folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder(QStringLiteral("settings")));
    QCoreApplication::setOrganizationName(QStringLiteral("velomira-fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static velomira::network::NetworkAccessManager network;
    const QString cache = folder(QStringLiteral("cache"));
    const QString host = folder(QStringLiteral("host"));
    const QString cacheFile = QDir(cache).filePath(QStringLiteral("rideDescriptions.json"));
    const QString archive = QDir(host).filePath(QStringLiteral("desc_data.zip"));
    QFile::remove(cacheFile);
    QFile::remove(archive);
    QSettings().clear();
    QFile input((data[0] & 1) ? archive : cacheFile);
    if (!input.open(QIODevice::WriteOnly) || input.write(velomira::fuzz::bytes(data + 1, size - 1)) != qint64(size - 1))
        return 0;
    input.close();

    RideDescriptionImporter importer(network, cache, QUrl::fromLocalFile(host));
    QEventLoop loop;
    QObject::connect(&importer, &RideDescriptionImporter::descriptionsReadyChanged, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(20000);
    loop.exec();
    if (!importer.descriptionsReady())
        abort();
    for (int id : {-1, 0, 1, 7, 2147483647})
        (void)importer.descriptionForRide(id);
    return 0;
}
