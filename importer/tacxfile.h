#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace velomira::importer {

// Pieces shared by the Tacx RLV and PGMF readers: the block file layout, the
// fixed-width UTF-16 text fields and the command lines of the
// information-box text file.
namespace tacxfile {

// Both files are little-endian block files: a file header, then blocks of a
// header and counted records.
struct fileHeader
{
    quint16 fingerprint = 0;
    quint16 version = 0;
    qint32 blockCount = 0;
};

struct blockHeader
{
    quint16 fingerprint = 0;
    quint16 version = 0;
    qint32 recordCount = 0;
    qint32 recordSize = 0;
};

struct generalRlvBlock
{
    QString videoFileName;
    float frameRate = 0.0f;
};

struct informationBox
{
    qint32 frameNumber = 0;
    qint32 command = 0;
};

// One line of an information-box command list. A picture named by the line
// is kept only when it lies inside the picture folder.
struct Command
{
    QString text;
    QString picturePath;
};

inline constexpr qsizetype kFileHeaderBytes = 8;
inline constexpr qsizetype kBlockHeaderBytes = 12;

// Text of a fixed-width field of UTF-16LE code units, up to the first zero
// unit or the end of the field.
QString fromUtf16(const char* bytes, qsizetype length);

// The command of a line that starts with TEXT(", or an empty command for any
// other line (see isCommandLine).
bool isCommandLine(const QString& line);
Command extractCommandFromLine(const QString& line, const QDir& informationBoxFolder);

// The sub-folder holding the pictures of the information boxes, if any.
std::optional<QDir> pictureFolder(const QDir& informationBoxFolder);

// Reads a whole file's bytes front to back. Every read says whether the
// bytes were there, so a file that ends early or a count that promises more
// than is left ends the reading instead of running past the end.
class ByteReader
{
public:
    explicit ByteReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    qint64 remaining() const { return m_bytes.size() - m_offset; }

    // The next n bytes, or nullptr (and nothing consumed) when fewer are left.
    const char* take(qint64 n)
    {
        if (n < 0 || n > remaining())
            return nullptr;
        const char* data = m_bytes.constData() + m_offset;
        m_offset += n;
        return data;
    }

    bool skip(qint64 n) { return take(n) != nullptr; }

    template <typename T>
    std::optional<T> read()
    {
        const char* data = take(sizeof(T));
        if (!data)
            return std::nullopt;
        return qFromLittleEndian<T>(data);
    }

    std::optional<fileHeader> readFileHeader();
    std::optional<blockHeader> readBlockHeader();

    // Whether count records of the size fit into what is left.
    bool holds(qint64 count, qint64 recordSize) const
    {
        return count >= 0 && recordSize >= 0 && (recordSize == 0 || count <= remaining() / recordSize);
    }

private:
    QByteArray m_bytes;
    qint64 m_offset = 0;
};

float floatFromLittleEndian(const char* data);

} // namespace tacxfile

} // namespace velomira::importer
