/*
 * Checks, row by row, how numbers and ratings are written under a given locale. The functions take
 * no locale argument, so each test makes the row's locale the default before it calls them, and
 * cleanup() puts the earlier default back. Number texts follow the locale's separators, while
 * ratings keep their full stop in German as well.
 */
#include "ridudegui/controls/quantitytexts.h"

#include <QLocale>
#include <QTest>

using velomira::ridudegui::localizedNumber;

// A number the code wrote with a full stop reads the rider's way; any other
// text passes as it is.
class TstQuantityTexts : public QObject
{
    Q_OBJECT

    QLocale m_before;

private slots:
    // m_before is built with the test object and so holds the default from before the first row.
    // QTest calls this after each row, a failed one included, so no locale leaks into the next.
    void cleanup() { QLocale::setDefault(m_before); }

    void localizedNumber_data()
    {
        const QLocale english(QLocale::English, QLocale::UnitedKingdom);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped, two decimals") << english << "1234.50"
                                               << "1,234.50";
        QTest::newRow("German separators") << german << "1234.50"
                                           << "1.234,50";
        QTest::newRow("no decimals, no point") << german << "1234567"
                                               << "1.234.567";
        QTest::newRow("one decimal stays one") << german << "0.5"
                                               << "0,5";
        QTest::newRow("zero") << english << "0"
                              << "0";
        QTest::newRow("trimmed first") << english << "  1234.50"
                                       << "1,234.50";
        QTest::newRow("negative") << german << "-1234"
                                  << "-1.234";
        // Text that is no number still loses its outer spaces, but the one inside stays.
        QTest::newRow("not a number") << german << " 12 km "
                                      << "12 km";
        // A text that already has its separators comes back the same, so a second pass in English
        // does no harm.
        QTest::newRow("already grouped") << english << "1,234.50"
                                         << "1,234.50";
        QTest::newRow("empty") << english << ""
                               << "";
    }
    void localizedNumber()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, number);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        // The leading :: is needed because the slot of the same name hides the function inside
        // this class.
        QCOMPARE(::localizedNumber(number), text);
    }

    // One rating format on every screen: Home's hero, its lists and the ride cards.
    void ratingText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("text");
        const QLocale english(QLocale::English, QLocale::UnitedKingdom);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("two decimals") << english << 4.2 << "4.20";
        QTest::newRow("rounded to two") << english << 4.666 << "4.67";
        QTest::newRow("a whole number") << english << 5.0 << "5.00";
        QTest::newRow("a full stop in German too") << german << 4.5 << "4.50";
        // Zero and negative ratings give an empty text, not "0.00".
        QTest::newRow("no rating") << english << 0.0 << "";
        QTest::newRow("below nothing") << english << -1.0 << "";
    }
    void ratingText()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, rating);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        QCOMPARE(velomira::ridudegui::ratingText(rating), text);
        // The QuantityTexts method has to agree with the free function on each row.
        QCOMPARE(velomira::ridudegui::QuantityTexts().rating(rating), text);
    }
};

QTEST_GUILESS_MAIN(TstQuantityTexts)
#include "tst_quantitytexts.moc"
