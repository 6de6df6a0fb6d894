/*
 * Feeds numbers as JSON text to the readers wholeNumber, truncatedNumber, wholeInt and realNumber
 * and checks both the result and the warning. A number that is refused gives no value and a line
 * that names it and its range; a value of another type gives no value and no line. Each table row
 * carries the text, the range and the expected results, and parsed() turns the text into the
 * QJsonValue that is read. The log category is passed in by the caller, here lcTest.
 */
#include "util/jsonnumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <limits>

using namespace velomira::util::json;

Q_LOGGING_CATEGORY(lcTest, "velomira.test.jsonnumbers")

namespace {

constexpr qint64 INT64_MAX_VALUE = std::numeric_limits<qint64>::max();
constexpr qint64 INT64_MIN_VALUE = std::numeric_limits<qint64>::min();
const QVariant NONE; // the row expects no number

// The value as the JSON parser makes it from text, the way every answer arrives.
QJsonValue parsed(const QByteArray& text)
{
    // The text is wrapped in an array because a JSON document is parsed here from an array or an
    // object, not from a bare number.
    return QJsonDocument::fromJson("[" + text + "]").array().first();
}

} // namespace

class TestJsonNumbers : public QObject
{
    Q_OBJECT

private slots:
    // The two readers share the rows and differ only where there is a fraction: wholeNumber
    // refuses it, truncatedNumber cuts it off toward zero. The logged column holds for wholeNumber
    // alone; for truncatedNumber the test works out from the row whether a line is due.
    void readsOrRefuses_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<QVariant>("whole");     // wholeNumber
        QTest::addColumn<QVariant>("truncated"); // truncatedNumber
        QTest::addColumn<bool>("logged");      // by wholeNumber

        const qint64 intMin = std::numeric_limits<int>::min();
        const qint64 intMax = std::numeric_limits<int>::max();
        // Makes each expected number a 64-bit variant; a bare 42 would be an int variant. NONE is
        // an invalid variant and so differs from a 0 that was read.
        const auto n = [](qint64 value) { return QVariant(value); };
        QTest::newRow("whole") << QByteArray("42") << intMin << intMax << n(42) << n(42) << false;
        QTest::newRow("whole written with a point") << QByteArray("42.0") << intMin << intMax << n(42) << n(42) << false;
        QTest::newRow("exponent") << QByteArray("5e3") << intMin << intMax << n(5000) << n(5000) << false;
        QTest::newRow("zero") << QByteArray("0") << qint64(0) << qint64(10) << n(0) << n(0) << false;
        QTest::newRow("minus zero") << QByteArray("-0.0") << qint64(0) << qint64(10) << n(0) << n(0) << false;
        QTest::newRow("1.5") << QByteArray("1.5") << intMin << intMax << NONE << n(1) << true;
        QTest::newRow("-1.5 cut toward zero") << QByteArray("-1.5") << intMin << intMax << NONE << n(-1) << true;
        // The lower end of the range is what refuses this, not the sign: "whole" and "-1.5" run
        // with a range that reaches below 0.
        QTest::newRow("-5 below a range from 0") << QByteArray("-5") << qint64(0) << intMax << NONE << NONE << true;
        QTest::newRow("1e17 beyond an int") << QByteArray("1e17") << intMin << intMax << NONE << NONE << true;
        QTest::newRow("1e17 within 64 bits") << QByteArray("1e17") << INT64_MIN_VALUE << INT64_MAX_VALUE
                                             << n(100000000000000000) << n(100000000000000000) << false;
        QTest::newRow("1e300") << QByteArray("1e300") << INT64_MIN_VALUE << INT64_MAX_VALUE << NONE << NONE << true;
        QTest::newRow("-1e300") << QByteArray("-1e300") << INT64_MIN_VALUE << INT64_MAX_VALUE << NONE << NONE << true;
        // Exact only while the number stays an integer: as a double it would round up to 2^63, one
        // past the largest qint64, and be refused as in the next row.
        QTest::newRow("largest 64-bit integer, exact") << QByteArray("9223372036854775807") << INT64_MIN_VALUE
                                                       << INT64_MAX_VALUE << n(INT64_MAX_VALUE) << n(INT64_MAX_VALUE)
                                                       << false;
        // The largest qint64 itself rounds to 2^63 when turned into a double, so a plain
        // comparison of doubles would let this value through, and converting it to qint64 would
        // then overflow.
        QTest::newRow("2^63 as a double") << QByteArray("9223372036854775808.0") << INT64_MIN_VALUE
                                          << INT64_MAX_VALUE << NONE << NONE << true;
        // This is 2^63 - 1024, the largest double below 2^63. It fits into a qint64, so here the
        // range from 0 to 1 has to refuse it.
        QTest::newRow("near the 64-bit limit, above the range")
            << QByteArray("9223372036854774784") << qint64(0) << qint64(1) << NONE << NONE << true;
        QTest::newRow("smallest 64-bit integer") << QByteArray("-9223372036854775808") << INT64_MIN_VALUE
                                                 << INT64_MAX_VALUE << n(INT64_MIN_VALUE) << n(INT64_MIN_VALUE) << false;
        QTest::newRow("at the maximum") << QByteArray("10") << qint64(0) << qint64(10) << n(10) << n(10) << false;
        QTest::newRow("one past the maximum") << QByteArray("11") << qint64(0) << qint64(10) << NONE << NONE << true;
        // The fraction is cut off before the range is checked: 10.5 becomes 10 and is within 0 to
        // 10.
        QTest::newRow("10.5 cut to the maximum") << QByteArray("10.5") << qint64(0) << qint64(10) << NONE << n(10)
                                                 << true;
        // Other types are the reader's default, without a line.
        QTest::newRow("string") << QByteArray("\"42\"") << intMin << intMax << NONE << NONE << false;
        QTest::newRow("true") << QByteArray("true") << intMin << intMax << NONE << NONE << false;
        QTest::newRow("null") << QByteArray("null") << intMin << intMax << NONE << NONE << false;
        QTest::newRow("object") << QByteArray("{}") << intMin << intMax << NONE << NONE << false;
    }

    void readsOrRefuses()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, minimum);
        QFETCH(qint64, maximum);
        QFETCH(QVariant, whole);
        QFETCH(QVariant, truncated);
        QFETCH(bool, logged);
        const QJsonValue value = parsed(json);

        // A row that expects a line fails if none comes, and a row that expects none fails if one
        // does.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Refusing the test value "));
        else
            QTest::failOnWarning(QRegularExpression("^Refusing"));
        const auto readWhole = wholeNumber(value, minimum, maximum, lcTest, "the test value");
        QCOMPARE(readWhole ? QVariant(*readWhole) : NONE, whole);

        // Cutting off a fraction is no refusal; the line names the value and the range.
        if (!truncated.isValid() && value.isDouble())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Refusing the test value .*: not a "
                                                                                 "number from %1 to %2$")
                                                                      .arg(minimum)
                                                                      .arg(maximum)));
        // For 1.5 in the int range the first reader has logged a refusal, while this one returns
        // 1.
        const auto readTruncated = truncatedNumber(value, minimum, maximum, lcTest, "the test value");
        QCOMPARE(readTruncated ? QVariant(*readTruncated) : NONE, truncated);
    }

    // wholeInt returns the caller's fallback both for a missing number and for a refused one; only
    // the refusal is logged.
    void wholeIntFallsBack()
    {
        QCOMPARE(wholeInt(parsed("7"), -1, lcTest, "n"), 7);
        QCOMPARE(wholeInt(QJsonValue(), -1, lcTest, "n"), -1);
        // 3e9 is a whole number but lies above the int maximum of 2147483647, so it is refused
        // rather than wrapped. The line writes it out in full digits.
        QTest::ignoreMessage(QtWarningMsg, "Refusing n 3000000000: not a whole number from -2147483648 to 2147483647");
        QCOMPARE(wholeInt(parsed("3e9"), -1, lcTest, "n"), -1);
        // A value beyond 64 bits appears in exponent form. The other fallback, 120, shows that the
        // result is the caller's and not a fixed -1.
        QTest::ignoreMessage(QtWarningMsg, "Refusing n 1e+300: not a whole number from -2147483648 to 2147483647");
        QCOMPARE(wholeInt(parsed("1e300"), 120, lcTest, "n"), 120);
    }

    // Both ends of the range from 0 to 100 belong to it, and fractions are kept. 100.001 is
    // refused, not clamped to 100.
    void realNumberReadsOrRefuses_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("read");
        QTest::addColumn<bool>("logged");
        QTest::newRow("fraction") << QByteArray("2.5") << QVariant(2.5) << false;
        QTest::newRow("at the minimum") << QByteArray("0") << QVariant(0.0) << false;
        QTest::newRow("at the maximum") << QByteArray("100") << QVariant(100.0) << false;
        QTest::newRow("just past the maximum") << QByteArray("100.001") << NONE << true;
        QTest::newRow("below the minimum") << QByteArray("-0.5") << NONE << true;
        QTest::newRow("1e300") << QByteArray("1e300") << NONE << true;
        QTest::newRow("string") << QByteArray("\"2\"") << NONE << false;
        QTest::newRow("null") << QByteArray("null") << NONE << false;
    }

    void realNumberReadsOrRefuses()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, read);
        QFETCH(bool, logged);
        // The range in the line is written as plain 0 and 100, although the limits are passed as
        // doubles.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Refusing x .*: not a number from 0 to 100$"));
        else
            QTest::failOnWarning(QRegularExpression("^Refusing"));
        const auto number = realNumber(parsed(json), 0.0, 100.0, lcTest, "x");
        QCOMPARE(number ? QVariant(*number) : NONE, read);
    }
};

QTEST_GUILESS_MAIN(TestJsonNumbers)
#include "tst_jsonnumbers.moc"
