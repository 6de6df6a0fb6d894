/*
 * Decodes the little-endian fields of the Tacx block files and the command lines of the
 * information-box list. Headers go through ByteReader::take, which yields all the bytes asked for
 * or none, so a truncated file gives nullopt rather than half a header. A command line ends up as
 * text or as the path of a picture, and that path passes through a name filter and a check of its
 * resolved location first.
 */
#include "importer/tacxfile.h"

#include <QFileInfo>

namespace velomira::importer {

namespace tacxfile {

namespace {

const QString kCommandPrefix = QStringLiteral("TEXT(\"");
const QString kCommandEnd = QStringLiteral("\")");
const QString kPictureTag = QStringLiteral("<img src=\"");

// The picture's own file name: any folder part (in either slash) is dropped,
// and names that step out of a folder are refused.
QString plainPictureName(const QString& reference)
{
    QString name = reference;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name; "..\Img\a.png" becomes
    // "a.png".
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

// Canonical paths have symbolic links resolved, so a link inside the folder that points elsewhere
// is refused. A missing file has an empty canonical path and is refused as well.
QString picturePathInside(const QDir& folder, const QString& name)
{
    if (name.isEmpty())
        return QString();
    const QString folderPath = folder.canonicalPath();
    const QString resolved = QFileInfo(folder.filePath(name)).canonicalFilePath();
    // The added slash keeps a sibling such as Img2 from passing as a path inside Img.
    if (folderPath.isEmpty() || resolved.isEmpty() || !resolved.startsWith(folderPath + QLatin1Char('/')))
        return QString();
    return resolved;
}

} // namespace

// The length counts bytes, two per unit, and an odd last byte is ignored: 5 bytes give at most 2
// units.
QString fromUtf16(const char* bytes, qsizetype length)
{
    const qsizetype units = length / 2;
    QString text;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(bytes + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

bool isCommandLine(const QString& line)
{
    return line.startsWith(kCommandPrefix);
}

std::optional<QDir> pictureFolder(const QDir& informationBoxFolder)
{
    // On a case-sensitive file system these are two different folders, and Img is preferred.
    for (const char* name : {"Img", "img"}) {
        const QString path = informationBoxFolder.filePath(QString::fromLatin1(name));
        if (QFileInfo(path).isDir())
            return QDir(path);
    }
    return std::nullopt;
}

Command extractCommandFromLine(const QString& line, const QDir& informationBoxFolder)
{
    Command command;
    if (!isCommandLine(line))
        return command;
    const qsizetype start = kCommandPrefix.size();
    const qsizetype end = line.indexOf(kCommandEnd, start);
    // A line without the closing mark keeps everything after the prefix.
    command.text = end < 0 ? line.mid(start) : line.mid(start, end - start);

    const qsizetype tag = command.text.indexOf(kPictureTag);
    if (tag >= 0) {
        const qsizetype nameStart = tag + kPictureTag.size();
        const qsizetype nameEnd = command.text.indexOf(QLatin1Char('"'), nameStart);
        const QString reference = nameEnd < 0 ? command.text.mid(nameStart)
                                              : command.text.mid(nameStart, nameEnd - nameStart);
        if (const auto pictures = pictureFolder(informationBoxFolder)) {
            // The text is dropped as soon as a picture folder exists, so a refused picture leaves
            // both fields empty. Without a folder the text stays, tag included.
            command.text.clear();
            command.picturePath = picturePathInside(*pictures, plainPictureName(reference));
        }
    }
    return command;
}

std::optional<fileHeader> ByteReader::readFileHeader()
{
    const char* data = take(kFileHeaderBytes);
    if (!data)
        return std::nullopt;
    return fileHeader{qFromLittleEndian<quint16>(data), qFromLittleEndian<quint16>(data + 2),
                      qFromLittleEndian<qint32>(data + 4)};
}

std::optional<blockHeader> ByteReader::readBlockHeader()
{
    const char* data = take(kBlockHeaderBytes);
    if (!data)
        return std::nullopt;
    // The offsets follow the field widths 2, 2, 4 and 4, which add up to kBlockHeaderBytes.
    return blockHeader{qFromLittleEndian<quint16>(data), qFromLittleEndian<quint16>(data + 2),
                       qFromLittleEndian<qint32>(data + 4), qFromLittleEndian<qint32>(data + 8)};
}

// The byte order is settled on the integer, then the bits are copied, since reading them through a
// float pointer would break the aliasing rules. Bits 0x3F800000 give 1.0. The caller must provide
// four readable bytes.
float floatFromLittleEndian(const char* data)
{
    const quint32 bits = qFromLittleEndian<quint32>(data);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace tacxfile

} // namespace velomira::importer
