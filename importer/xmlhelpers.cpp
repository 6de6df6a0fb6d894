/*
 * Both sides of a name comparison are lowered, the wanted name by the callers and the document's
 * by namesMatch; the element tests also require the matching token type.
 */
#include "importer/xmlhelpers.h"

namespace velomira::xml {

namespace {

bool namesMatch(QStringView actual, const QString& loweredWanted)
{
    return actual.toString().toLower() == loweredWanted;
}

} // namespace

QString readSingleAttribute(const QXmlStreamAttributes& attributes, const QString& name)
{
    // Must be lowered before the loop: namesMatch lowers only the document's side, so a wanted
    // "Duration" left as it is would match nothing.
    const QString wanted = name.toLower();
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (namesMatch(attribute.name(), wanted))
            return attribute.value().toString();
    }
    return QString();
}

bool isStartElement(QXmlStreamReader::TokenType token, const QXmlStreamReader& reader,
                    const QString& name)
{
    return token == QXmlStreamReader::StartElement && namesMatch(reader.name(), name.toLower());
}

bool isEndElement(QXmlStreamReader::TokenType token, const QXmlStreamReader& reader,
                  const QString& name)
{
    return token == QXmlStreamReader::EndElement && namesMatch(reader.name(), name.toLower());
}

} // namespace velomira::xml
