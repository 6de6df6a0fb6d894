#pragma once

#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

// Case-insensitive matching of element and attribute names for the readers of
// XML ride, course and workout files: files in the wild write "Distance" as
// often as "distance". Only the local name counts; the reader is never moved.
namespace velomira::xml {

// Value of the first attribute whose local name matches, as the reader gives
// it; a null string when there is none.
QString readSingleAttribute(const QXmlStreamAttributes& attributes, const QString& name);

// True when the token is a start element and the reader's current element matches.
bool isStartElement(QXmlStreamReader::TokenType token, const QXmlStreamReader& reader,
                    const QString& name);

// True when the token is an end element and the reader's current element matches.
bool isEndElement(QXmlStreamReader::TokenType token, const QXmlStreamReader& reader,
                  const QString& name);

} // namespace velomira::xml
