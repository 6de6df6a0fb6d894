// Encrypted segment files: the input as a file on disk read through the
// device, and as content written through the device and read back.
#include "fuzzsupport.h"

#include "video/cryptfileiodevice.h"

#include <cstdlib>

using velomira::video::CryptFileIODevice;

VELOMIRA_FUZZ_INITIALISE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray key(CryptFileIODevice::kKeyBytes, '\x5c');
    // The place the seed file was written for (fuzz_seeds.cpp).
    static const CryptFileIODevice::SegmentBinding place{QStringLiteral("/rides/fuzz.mp4"), 0};
    const QByteArray input = velomira::fuzz::bytes(data, size);

    // Any file reads as its content or as nothing, also where a file of the
    // first format is read against a digest (that of the seeds' content).
    const QString found = velomira::fuzz::writeScratchFile(QStringLiteral("found.cache"), data, size);
    for (const bool withDigest : {false, true}) {
        if (found.isEmpty())
            break;
        CryptFileIODevice device(found, key, place);
        if (withDigest)
            device.acceptFirstFormatWithDigest(QStringLiteral("94940236f2b9e310c55393c6c3905cac75bcb738"));
        if (device.open(QIODevice::ReadOnly)) {
            (void)device.seek(qint64(size) / 2);
            (void)device.read(16);
            (void)device.seek(0);
            (void)device.readAll();
        }
    }

    // What the device writes, it reads back unchanged (nothing written is no file).
    if (input.isEmpty())
        return 0;
    const QString written = velomira::fuzz::scratchFolder().filePath(QStringLiteral("written.cache"));
    {
        CryptFileIODevice device(written, key, place);
        if (!device.open(QIODevice::WriteOnly) || device.write(input) != input.size())
            abort();
        device.close();
        if (!device.writeSucceeded())
            abort();
    }
    CryptFileIODevice device(written, key, place);
    if (!device.open(QIODevice::ReadOnly) || device.readAll() != input)
        abort();
    return 0;
}
