/*
 * Checks the XML helpers against small documents held in strings. Each test builds its own
 * QXmlStreamReader, steps it to a tag with advanceTo and then calls the helpers at that position,
 * so the order of the steps decides what they see. Together the tests pin down that names match
 * whatever their case, that an absent attribute differs from an empty one, and that the helpers
 * leave the reader where it was.
 */
#include "importer/xmlhelpers.h"

#include <QtTest>

using namespace velomira;

namespace {

// Moves the reader to the next token of the given type and returns it.
QXmlStreamReader::TokenType advanceTo(QXmlStreamReader& reader, QXmlStreamReader::TokenType type)
{
    // A token is read before any comparison, so a call made on a start tag moves past it to the
    // next one instead of returning at once.
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == type)
            return token;
    }
    return QXmlStreamReader::Invalid;
}

} // namespace

class TestXmlHelpers : public QObject
{
    Q_OBJECT

private slots:
    void readSingleAttribute_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isNull");
        QTest::newRow("other case in file") << "<p Distance=\"12.5\"/>" << "distance" << "12.5" << false;
        QTest::newRow("capitals asked") << "<p Distance=\"12.5\"/>" << "DISTANCE" << "12.5" << false;
        QTest::newRow("first of two wins") << "<p dist=\"1\" DIST=\"2\"/>" << "Dist" << "1" << false;
        QTest::newRow("value not trimmed") << "<p a=\" x \"/>" << "a" << " x " << false;
        QTest::newRow("empty value") << "<p a=\"\"/>" << "a" << "" << false;
        QTest::newRow("absent") << "<p other=\"1\"/>" << "a" << QString() << true;
        QTest::newRow("no attributes") << "<p/>" << "a" << QString() << true;
        QTest::newRow("prefixed by local name")
            << "<p xmlns:v=\"urn:v\" v:Lat=\"3\"/>" << "lat" << "3" << false;
        // The two names are "Ära" in the document and "äRA" in the request, so the case folding
        // has to reach beyond the ASCII letters.
        QTest::newRow("beyond ascii") << QString::fromUtf8("<p \xc3\x84ra=\"7\"/>")
                                      << QString::fromUtf8("\xc3\xa4RA") << "7" << false;
    }
    void readSingleAttribute()
    {
        QFETCH(QString, element);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QFETCH(bool, isNull);

        QXmlStreamReader reader(element);
        QCOMPARE(advanceTo(reader, QXmlStreamReader::StartElement), QXmlStreamReader::StartElement);
        const QString value = xml::readSingleAttribute(reader.attributes(), name);
        QCOMPARE(value, expected);
        // QString compares a null string equal to an empty one, so the line above can't tell
        // "absent" from "empty value"; this one does.
        QCOMPARE(value.isNull(), isNull);
    }

    void elementMatching()
    {
        QXmlStreamReader reader(QStringLiteral("<VideoPoints><x/></VideoPoints>"));
        auto token = advanceTo(reader, QXmlStreamReader::StartElement);
        QVERIFY(xml::isStartElement(token, reader, QStringLiteral("videopoints")));
        QVERIFY(!xml::isEndElement(token, reader, QStringLiteral("videopoints")));
        // The reader still stands on the start tag here: the token passed in has to decide, not
        // the reader's own state.
        QVERIFY(!xml::isStartElement(QXmlStreamReader::EndElement, reader, QStringLiteral("videopoints")));
        QVERIFY(!xml::isStartElement(token, reader, QStringLiteral("videopoint")));
        QVERIFY(!xml::isStartElement(QXmlStreamReader::Characters, reader, QStringLiteral("videopoints")));

        token = advanceTo(reader, QXmlStreamReader::StartElement); // <x>
        // An empty element such as <x/> still yields an end token of its own, so it must be passed
        // before the outer end tag is reached.
        token = advanceTo(reader, QXmlStreamReader::EndElement);   // </x>
        token = advanceTo(reader, QXmlStreamReader::EndElement);   // </VideoPoints>
        QVERIFY(xml::isEndElement(token, reader, QStringLiteral("VIDEOPOINTS")));
        QVERIFY(!xml::isStartElement(token, reader, QStringLiteral("VIDEOPOINTS")));
    }

    void readerIsNotMoved()
    {
        QXmlStreamReader reader(QStringLiteral("<a b=\"1\"><c/></a>"));
        const auto token = advanceTo(reader, QXmlStreamReader::StartElement);
        // The offset is taken after the first start tag is read and compared again once all three
        // helpers have run.
        const auto offset = reader.characterOffset();
        xml::isStartElement(token, reader, QStringLiteral("a"));
        xml::isEndElement(token, reader, QStringLiteral("a"));
        xml::readSingleAttribute(reader.attributes(), QStringLiteral("b"));
        QCOMPARE(reader.characterOffset(), offset);
        QCOMPARE(reader.name().toString(), QStringLiteral("a"));
    }
};

QTEST_GUILESS_MAIN(TestXmlHelpers)
#include "tst_xmlhelpers.moc"
