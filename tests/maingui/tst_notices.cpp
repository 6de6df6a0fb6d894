/*
 * Checks the wording of the notices as plain strings, without a window. The main concern is text
 * from outside, such as paths, ride names, sensor names and error reasons, which is put into rich
 * text and must show up letter by letter. The other tests compare only the parts that vary, such
 * as endings and counts, so most of the wording can change without breaking them.
 */
#include "maingui/notices.h"

#include <QTest>

using namespace velomira::maingui;

namespace {

// Holds a tag, a quoted attribute and a bare ampersand, so a notice that escapes only some of
// these characters does not match the escaped form.
const QString kHostile = QStringLiteral("<a href=\"file:///etc\">click</a> & <b>bold</b>");
// Made from the string above, which therefore has to be defined first.
const QString kEscaped = kHostile.toHtmlEscaped();

} // namespace

class TestNotices : public QObject
{
    Q_OBJECT

private slots:
    void outsideTextIsEscaped_data();
    void outsideTextIsEscaped();
    void uploadsGivenUpAdvice_data();
    void uploadsGivenUpAdvice();
    void staleSensorLabel_data();
    void staleSensorLabel();
    void unknownAccountLinksToSignIn();
    void salvagedHistoryCountsTheRides();
};

void TestNotices::outsideTextIsEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("cloud folder") << cloudSyncedFolderText("Dropbox", kHostile);
    QTest::newRow("recovered ride") << recoveredRideText(kHostile);
    QTest::newRow("unrecovered ride, path") << unrecoveredRideText(kHostile, "No space left on device");
    QTest::newRow("unrecovered ride, reason") << unrecoveredRideText("/rides/a.tcx", kHostile);
    QTest::newRow("uploaded ride name") << retriedUploadsInformative({{kHostile, QDate(2024, 5, 1)}});
    QTest::newRow("removed sensor") << sensorRemovedText(kHostile);
    // The full name is needed because the test slot of the same name hides the function inside
    // this class.
    QTest::newRow("sensor label") << velomira::maingui::staleSensorLabel(kHostile, "power");
    QTest::newRow("disabled account") << accountProblemText(AccountProblem::Disabled, kHostile, "https://example.org");
    QTest::newRow("unknown account") << accountProblemText(AccountProblem::Unknown, kHostile, "https://example.org");
    QTest::newRow("authentication reason") << authenticationErrorText(kHostile);
}

void TestNotices::outsideTextIsEscaped()
{
    QFETCH(QString, text);
    QVERIFY2(text.contains(kEscaped), qPrintable(text));
    // Catches a raw copy beside the escaped one. Escaping turns the quote and bracket after etc
    // into &quot;&gt;, so this piece appears only where the text went in unescaped.
    QVERIFY(!text.contains(QStringLiteral("file:///etc\">")));
}

void TestNotices::uploadsGivenUpAdvice_data()
{
    QTest::addColumn<bool>("thirdParty");
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<bool>("velomira");
    QTest::addColumn<QString>("ending");
    // With no flag set the text ends with the list. The first two flags together give the advice
    // to upload by hand.
    QTest::newRow("no advice") << false << false << false << "  • A\n  • B\n\n";
    QTest::newRow("file to upload by hand") << true << true << false
                                            << "  • A\n  • B\n\nThe ride is saved in your Rides folder, so you can "
                                               "upload it by hand if you still want it there.";
    // A third-party upload without a file gets the "no data" sentence instead, and the flag for
    // the own service adds its paragraph after that.
    QTest::newRow("no data, own service")
        << true << false << true
        << "\n\nThis ride recorded no data, so there is nothing to upload.\n\nFor Velomira, please contact support and "
           "include the ride file from your Rides folder.";
}

void TestNotices::uploadsGivenUpAdvice()
{
    QFETCH(bool, thirdParty);
    QFETCH(bool, hasFile);
    QFETCH(bool, velomira);
    QFETCH(QString, ending);
    const QString text = uploadsGivenUpText({"A", "B"}, thirdParty, hasFile, velomira);
    // The start is the same for all rows, so the flags may change only what follows the list.
    QVERIFY(text.startsWith("We tried three times and could not upload:\n\n  • A\n  • B"));
    QVERIFY2(text.endsWith(ending), qPrintable(text));
}

void TestNotices::staleSensorLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("named") << "Stages" << "Stages (power)";
    // Without a name the label is the sensor type alone, with no empty space or brackets around
    // it.
    QTest::newRow("without a name") << "" << "power";
}

void TestNotices::staleSensorLabel()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QCOMPARE(velomira::maingui::staleSensorLabel(name, "power"), label);
}

void TestNotices::unknownAccountLinksToSignIn()
{
    const QString text = accountProblemText(AccountProblem::Unknown, "r@example.org", "https://example.org");
    // The sign-in address is the site address with /login added, and it serves both as the target
    // and as the visible text.
    QVERIFY(text.endsWith("<a href=\"https://example.org/login\">https://example.org/login</a>"));
}

void TestNotices::salvagedHistoryCountsTheRides()
{
    const QString kept = salvagedHistoryText(12, 0);
    QVERIFY2(kept.contains("12 ride(s) recovered"), qPrintable(kept));
    QVERIFY(!kept.contains("uploaded again"));
    const QString queued = salvagedHistoryText(12, 3);
    // With uploads in doubt the text may only grow at its end: the message for 12 rides and 0 in
    // doubt must stand unchanged at the front of the one for 12 and 3.
    QVERIFY(queued.startsWith(kept));
    QVERIFY2(queued.contains("Whether 3 of them reached"), qPrintable(queued));
}

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
