#include "config/themes.h"
#include "config/velomirasettings.h"
#include "ridudegui/settings/generalpanebackend.h"

#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestGeneralPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::config::VelomiraSettings> m_settings;
    std::unique_ptr<GeneralPaneBackend> m_pane;

private slots:
    void init()
    {
        m_settings = std::make_unique<velomira::config::VelomiraSettings>();
        for (const char* key : {"units", "ui/theme", "ui/language", "ui/startScreen", "tcxSaveFolder", "ride"})
            m_settings->remove(QString::fromLatin1(key));
        m_pane = std::make_unique<GeneralPaneBackend>(*m_settings);
    }

    void cleanup()
    {
        m_pane.reset();
        m_settings.reset();
    }

    void unitSystemAcceptsTwoExactNames_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reads");
        QTest::addColumn<QString>("set");
        QTest::addColumn<bool>("written");
        QTest::newRow("nothing stored, imperial") << QString() << "Metric" << "Imperial" << true;
        QTest::newRow("lower case stored, imperial") << "imperial" << "Metric" << "Imperial" << true;
        QTest::newRow("lower case asked") << "Imperial" << "Imperial" << "metric" << false;
        QTest::newRow("the same") << "Metric" << "Metric" << "Metric" << false;
    }

    void unitSystemAcceptsTwoExactNames()
    {
        QFETCH(QString, stored);
        QFETCH(QString, reads);
        QFETCH(QString, set);
        QFETCH(bool, written);
        if (!stored.isNull())
            m_settings->setValue(QStringLiteral("units"), stored);
        QCOMPARE(m_pane->unitSystem(), reads);
        QSignalSpy changed(m_pane.get(), &GeneralPaneBackend::unitSystemChanged);
        m_pane->setUnitSystem(set);
        QCOMPARE(changed.size(), written ? 1 : 0);
        QCOMPARE(m_settings->value(QStringLiteral("units")).toString(), written ? set : stored);
    }

    void themeDefaultIsStoredWhenChosen()
    {
        const QString fallback = QString::fromLatin1(velomira::config::defaultThemeId());
        QCOMPARE(m_pane->currentThemeId(), fallback);
        QSignalSpy changed(m_pane.get(), &GeneralPaneBackend::currentThemeIdChanged);
        m_pane->setCurrentThemeId(QString());
        QCOMPARE(changed.size(), 0);
        m_pane->setCurrentThemeId(fallback);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_settings->themeId(), fallback.toLatin1());
        m_pane->setCurrentThemeId(fallback);
        QCOMPARE(changed.size(), 1);

        const QVariantList themes = m_pane->availableThemes();
        QCOMPARE(themes.size(), qsizetype(velomira::config::availableThemes().size()));
        const QString swatch = themes.first().toMap().value(QStringLiteral("swatch")).toString();
        QVERIFY(QRegularExpression(QStringLiteral("^#[0-9a-f]{8}$")).match(swatch).hasMatch());
    }

    void languagesComeFromTheTranslationFiles()
    {
        QTemporaryDir folder;
        m_pane->setTranslationFolder(folder.path());
        QCOMPARE(m_pane->availableLanguages().size(), 1);
        QCOMPARE(m_pane->availableLanguages().first().toMap().value(QStringLiteral("displayName")).toString(),
                 QStringLiteral("English"));

        for (const char* name : {"velomira_fr.qm", "velomira_en.qm", "velomira_de.qm", "other_it.qm"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QVariantList languages = m_pane->availableLanguages();
        QStringList codes;
        for (const QVariant& entry : languages)
            codes << entry.toMap().value(QStringLiteral("code")).toString();
        QCOMPARE(codes, (QStringList{"de", "en", "fr"}));
        QString german = QLocale(QStringLiteral("de")).nativeLanguageName();
        german[0] = german.at(0).toUpper();
        QCOMPARE(languages.first().toMap().value(QStringLiteral("displayName")).toString(), german);
    }

    void languageChangeAsksForARestartAfterItsSignal()
    {
        QStringList order;
        connect(m_pane.get(), &GeneralPaneBackend::currentLanguageCodeChanged, this, [&] { order << "changed"; });
        connect(m_pane.get(), &GeneralPaneBackend::languageChangeRequiresRestart, this, [&] { order << "restart"; });
        m_pane->setCurrentLanguageCode(QStringLiteral("en"));
        m_pane->setCurrentLanguageCode(QString());
        QVERIFY(order.isEmpty());
        m_pane->setCurrentLanguageCode(QStringLiteral("de"));
        QCOMPARE(order, (QStringList{"changed", "restart"}));
        QCOMPARE(m_settings->language(), QStringLiteral("de"));
    }

    void startScreenAndRideFilesWriteThrough()
    {
        m_pane->setStartScreen(QStringLiteral("rides"));
        QSignalSpy screen(m_pane.get(), &GeneralPaneBackend::startScreenChanged);
        m_pane->setStartScreen(QStringLiteral("rides"));
        QCOMPARE(screen.size(), 0);
        // An unknown name differs from the current one, so it is announced, and stored as "rides".
        m_pane->setStartScreen(QStringLiteral("nowhere"));
        QCOMPARE(screen.size(), 1);
        QCOMPARE(m_pane->startScreen(), QStringLiteral("rides"));
        m_pane->setStartScreen(QStringLiteral("training"));
        QCOMPARE(m_settings->startScreen(), QStringLiteral("training"));

        QTemporaryDir rides;
        QSignalSpy folder(m_pane.get(), &GeneralPaneBackend::tcxFolderChanged);
        m_pane->setTcxFolder(QString());
        m_pane->setTcxFolder(rides.path());
        m_pane->setTcxFolder(rides.path());
        QCOMPARE(folder.size(), 1);
        QCOMPARE(m_settings->tcxFolder(), rides.path());

        QSignalSpy tcx(m_pane.get(), &GeneralPaneBackend::saveTcxAlongsideFitChanged);
        m_pane->setSaveTcxAlongsideFit(true);
        m_pane->setSaveTcxAlongsideFit(true);
        QCOMPARE(tcx.size(), 1);
        QVERIFY(m_settings->saveTcxAlongsideFit());
    }
};

QTEST_MAIN(TestGeneralPane)
#include "tst_generalpane.moc"
