#pragma once

#include "importer/xmlhelpers.h"
#include "model/profile.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QXmlStreamReader>

#include <vector>

class QIODevice;

// Small pieces the local ride readers share.
namespace velomira::importer::detail {

// A frame number as the unsigned 32-bit value the mapping stores: truncated
// toward zero, with values outside the range held at its ends instead of
// wrapping.
unsigned toFrameNumber(double frames);

// A decimal number with a full stop before the fraction; absent or
// unreadable text counts as 0.
double numberOrZero(const QString& text);
// The same for an attribute, its name matched in any letter case.
double numberAttribute(const QXmlStreamAttributes& attributes, const char* name);

// The current element's text; an empty element counts as no text at all
// (a null string).
QString elementTextOrNull(QXmlStreamReader& reader);

// The first candidate whose file name equals the name, letter case ignored.
// The name is compared whole: a folder part in it matches nothing.
QUrl findVideoFileByName(const std::vector<QUrl>& candidates, const QString& name);

// Walks a container up to its closing tag (spelled exactly as given), handing
// the attributes of every row element (any letter case) to readRow.
template <typename RowReader>
void readRows(QXmlStreamReader& reader, QLatin1String container, const QString& row, RowReader&& readRow)
{
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == container)
            break;
        if (xml::isStartElement(token, reader, row))
            readRow(reader.attributes());
    }
}

// The whole content as text: UTF-8 unless a byte-order mark names another
// encoding.
QString readAllText(QIODevice& device);

// A profile or mapping with a non-finite value (a division by zero between
// two points at the same place or time) would drive the simulation and the
// video into nonsense; such a ride is refused.
bool allFinite(const std::vector<velomira::model::ProfileEntry>& entries);
bool allFinite(const std::vector<velomira::model::DistanceMappingEntry>& mappings);

} // namespace velomira::importer::detail
