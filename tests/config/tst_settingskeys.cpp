/*
 * Checks the escaping that keeps a free name within one component of a QSettings key, in both
 * directions and then inside a real store.
 */
#include "config/settingskeys.h"
#include "tests/support/testenvironment.h"

#include <QSettings>
#include <QtTest>

using velomira::config::escapeKeyComponent;
using velomira::config::unescapeKeyComponent;

class TestSettingsKeys : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "rider@example.com" << "rider@example.com";
        QTest::newRow("slash") << "a/b" << "a%2Fb";
        QTest::newRow("backslash") << "a\\b" << "a%5Cb";
        QTest::newRow("percent") << "100%" << "100%25";
        // Escaping the percent sign as well keeps this name apart from "a/b": a%2Fb becomes
        // a%252Fb and comes back as a%2Fb.
        QTest::newRow("escaped-looking") << "a%2Fb" << "a%252Fb";
        QTest::newRow("empty") << "" << "";
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(escapeKeyComponent(name), key);
        QCOMPARE(unescapeKeyComponent(key), name);
    }

    void oldUnescapedNamesReadUnchanged()
    {
        // A percent sign with no two hex digits after it is no escape, so it is left as it stands.
        QCOMPARE(unescapeKeyComponent("50% climb"), QStringLiteral("50% climb"));
        QCOMPARE(unescapeKeyComponent("end%"), QStringLiteral("end%"));
    }

    void escapedNamesStayInOneGroup()
    {
        velomira::test::TestEnvironment env;
        QSettings settings;
        settings.beginGroup("top");
        settings.setValue(escapeKeyComponent("x/y\\z") + "/value", 1);
        settings.endGroup();
        settings.beginGroup("top");
        // With a bare slash, childGroups would list only "x", the part before it.
        QCOMPARE(settings.childGroups(), QStringList{escapeKeyComponent("x/y\\z")});
        QCOMPARE(unescapeKeyComponent(settings.childGroups().first()), QStringLiteral("x/y\\z"));
        settings.endGroup();
        settings.clear();
    }
};

QTEST_GUILESS_MAIN(TestSettingsKeys)
#include "tst_settingskeys.moc"
