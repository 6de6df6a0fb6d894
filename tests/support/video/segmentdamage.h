#pragma once

#include "video/cryptfileiodevice.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace velomira::test {

// Ways a stored segment file goes wrong on disk.
enum class SegmentDamage {
    FlippedByte, // one byte in the middle of the file changed
    Truncated, // the end of the file cut off
    SwappedWithinVideo, // replaced by the file of another segment of the same video
    SwappedAcrossVideos, // replaced by the same segment of another video under the same key
    FirstFormat, // the right bytes, in the first format that does not say where they belong
    FirstFormatSwappedWithinVideo, // the file of another segment of the same video, in the first format
    StaleContent, // other bytes of the same length, written at this very place
};

// Every damage with its name, for the rows of a data-driven test.
QList<QPair<SegmentDamage, const char*>> allSegmentDamages();

// Whether a reader can know the damage without the segment's digest: all but
// stale content, which is a well-formed file at its own place.
bool damageShowsWithoutDigest(SegmentDamage damage);

// Whether a pre-downloaded video keeps and plays the file, where the
// segment's digest is known or not: a file of the first format holding the
// right bytes counts where the digest vouches for it, and stale content goes
// unnoticed where there is none.
bool preDownloadKeepsFile(SegmentDamage damage, bool digestKnown);

// Damages the segment file at path, written with key for binding and holding
// content; a swap within the video takes the file at otherSegmentPath
// (written with the same key).
void damageSegmentFile(SegmentDamage damage, const QString& path, const QByteArray& key,
                       const velomira::video::CryptFileIODevice::SegmentBinding& binding, const QByteArray& content,
                       const QString& otherSegmentPath);

} // namespace velomira::test
