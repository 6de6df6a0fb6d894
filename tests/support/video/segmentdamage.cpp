/*
 * Puts a chosen kind of damage on a segment file and tells what a reader should make of it. Some
 * kinds change the stored bytes directly, others write a well-formed file with the wrong content,
 * place or format. The list, the two predicates and the switch all depend on SegmentDamage, so a
 * new kind has to be considered in each of them.
 */
#include "tests/support/video/segmentdamage.h"

#include <QDataStream>
#include <QFile>

#include <functional>

using velomira::video::CryptFileIODevice;

namespace velomira::test {

namespace {

void writeBound(const QString& path, const QByteArray& key, const CryptFileIODevice::SegmentBinding& binding,
                const QByteArray& content)
{
    CryptFileIODevice file(path, key, binding);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();
}

// Works on the stored bytes, beneath the encryption. The file is truncated when reopened, so a
// shorter result leaves no old tail behind.
void rewriteRaw(const QString& path, const std::function<void(QByteArray&)>& change)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray raw = file.readAll();
    file.close();
    change(raw);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(raw);
}

// A file of the first format: the stored vector and cipher text without a tag.
void writeFirstFormat(const QString& path, const CryptFileIODevice::CryptFileData& data)
{
    rewriteRaw(path, [&](QByteArray& raw) {
        raw.clear();
        QDataStream stream(&raw, QIODevice::WriteOnly);
        // The order is the format: a 4-byte magic, then the vector and the cipher text, each
        // preceded by its 4-byte length. Unlike the files read in damageSegmentFile, there is no
        // version after the magic.
        stream << qint32(CryptFileIODevice::kUnboundMagic) << data.iv << data.cipherText;
    });
}

QByteArray otherBytes(const QByteArray& content)
{
    // The XOR changes every byte and keeps the length, so 0x00 becomes 0x5a and a check of the
    // size alone notices nothing.
    QByteArray other = content;
    for (char& c : other)
        c = char(c ^ 0x5a);
    return other;
}

} // namespace

QList<QPair<SegmentDamage, const char*>> allSegmentDamages()
{
    return {{SegmentDamage::FlippedByte, "flipped byte"},
            {SegmentDamage::Truncated, "truncated"},
            {SegmentDamage::SwappedWithinVideo, "swapped within the video"},
            {SegmentDamage::SwappedAcrossVideos, "swapped across videos"},
            {SegmentDamage::FirstFormat, "first format"},
            {SegmentDamage::FirstFormatSwappedWithinVideo, "first format, swapped within the video"},
            {SegmentDamage::StaleContent, "stale content"}};
}

bool damageShowsWithoutDigest(SegmentDamage damage)
{
    return damage != SegmentDamage::StaleContent;
}

bool preDownloadKeepsFile(SegmentDamage damage, bool digestKnown)
{
    if (damage == SegmentDamage::FirstFormat)
        return digestKnown;
    // The remaining kinds are refused with or without a digest, including the swapped first
    // format, whose bytes belong to another segment.
    return damage == SegmentDamage::StaleContent && !digestKnown;
}

void damageSegmentFile(SegmentDamage damage, const QString& path, const QByteArray& key,
                       const CryptFileIODevice::SegmentBinding& binding, const QByteArray& content,
                       const QString& otherSegmentPath)
{
    switch (damage) {
    case SegmentDamage::FlippedByte:
        // Flips the lowest bit of one byte and keeps the length; the file must not be empty.
        rewriteRaw(path, [](QByteArray& raw) { raw[raw.size() / 2] = char(raw[raw.size() / 2] ^ 0x01); });
        break;
    case SegmentDamage::Truncated:
        rewriteRaw(path, [](QByteArray& raw) { raw.chop(100); });
        break;
    case SegmentDamage::SwappedWithinVideo:
        // QFile::copy refuses to overwrite, so the old file has to go first.
        QFile::remove(path);
        QFile::copy(otherSegmentPath, path);
        break;
    case SegmentDamage::SwappedAcrossVideos:
        // The key and the segment number stay right; the binding names another video, and the
        // bytes differ as well.
        writeBound(path, key, {binding.video + QStringLiteral(".other"), binding.segment}, otherBytes(content));
        break;
    case SegmentDamage::FirstFormat: {
        const QByteArray iv(16, 'v');
        writeFirstFormat(path, {iv, CryptFileIODevice::encrypt(content, key, iv), {}});
        break;
    }
    case SegmentDamage::FirstFormatSwappedWithinVideo: {
        // The other file's vector and cipher text, as the first format stored them.
        QFile other(otherSegmentPath);
        other.open(QIODevice::ReadOnly);
        QDataStream stream(other.readAll());
        qint32 magic = 0;
        quint32 version = 0;
        CryptFileIODevice::CryptFileData data;
        // Reads the fields in their stored order and stops after the cipher text, since the first
        // format has no place for what follows.
        stream >> magic >> version >> data.iv >> data.cipherText;
        writeFirstFormat(path, data);
        break;
    }
    case SegmentDamage::StaleContent:
        writeBound(path, key, binding, otherBytes(content));
        break;
    }
}

} // namespace velomira::test
