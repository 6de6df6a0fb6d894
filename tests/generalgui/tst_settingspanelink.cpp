/*
 * Checks, row by row, that settingsPaneLink builds an HTML anchor whose velomira:settings/ address
 * ends in the pane key and whose visible part is the given text.
 */
#include "generalgui/settingspanelink.h"

#include <QTest>

using velomira::generalgui::settingsPaneLink;

class TestSettingsPaneLink : public QObject
{
    Q_OBJECT

private slots:
    void anchors_data()
    {
        QTest::addColumn<QString>("paneKey");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("sensors") << "sensors" << QString::fromUtf8("Settings → Sensors")
                                 << QString::fromUtf8("<a href=\"velomira:settings/sensors\">Settings → Sensors</a>");
        // Angle brackets, ampersands and quotes must come out as entities, or the text would be
        // read as markup inside the anchor.
        QTest::newRow("markup in the text stays text")
            << "integrations" << "<b>Integrations</b> & \"more\""
            << "<a href=\"velomira:settings/integrations\">&lt;b&gt;Integrations&lt;/b&gt; &amp; &quot;more&quot;</a>";
        // The key keeps its capitals in the address.
        QTest::newRow("key as given") << "rideExperience" << "Ride" << "<a href=\"velomira:settings/rideExperience\">Ride</a>";
    }

    void anchors()
    {
        QFETCH(QString, paneKey);
        QFETCH(QString, text);
        QTEST(settingsPaneLink(paneKey, text), "anchor");
    }
};

QTEST_GUILESS_MAIN(TestSettingsPaneLink)
#include "tst_settingspanelink.moc"
