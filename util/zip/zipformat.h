#pragma once

#include <QtGlobal>

// The zip format's records and fields that the reader and the writer share
// (PKWARE's APPNOTE, without ZIP64).
namespace velomira::util::zipformat {

constexpr quint32 LOCAL_HEADER = 0x04034b50;
constexpr quint32 CENTRAL_HEADER = 0x02014b50;
constexpr quint32 END_OF_DIRECTORY = 0x06054b50;
// Stands 20 bytes before the end record of a ZIP64 archive.
constexpr quint32 ZIP64_END_LOCATOR = 0x07064b50;
constexpr qsizetype ZIP64_END_LOCATOR_BYTES = 20;
constexpr qsizetype LOCAL_HEADER_BYTES = 30;
constexpr qsizetype CENTRAL_HEADER_BYTES = 46;
constexpr qsizetype END_OF_DIRECTORY_BYTES = 22;
constexpr qsizetype MAXIMUM_COMMENT_BYTES = 0xffff;
// What the end record's 16-bit count can state; more takes ZIP64.
constexpr int MAXIMUM_ENTRIES = 0xffff;

constexpr quint16 METHOD_STORED = 0;
constexpr quint16 METHOD_DEFLATED = 8;

constexpr quint16 FLAG_ENCRYPTED = 0x0001;
constexpr quint16 FLAG_UTF8_NAME = 0x0800;

// The upper byte of "version made by": the system whose attributes the
// entry's external attributes are.
constexpr quint16 MADE_BY_UNIX = 3;
constexpr quint32 UNIX_TYPE_MASK = 0170000;
constexpr quint32 UNIX_REGULAR_FILE = 0100000;
constexpr quint32 UNIX_FOLDER = 0040000;
constexpr quint32 DOS_FOLDER = 0x10;

} // namespace velomira::util::zipformat
