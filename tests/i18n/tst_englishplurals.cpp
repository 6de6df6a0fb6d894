#include "i18n/translations.h"

#include "maingui/mainwindow.h"
#include "maingui/notices.h"
#include "maingui/quitguard.h"
#include "ridudegui/home/homebackend.h"
#include "ridudegui/home/hometexts.h"
#include "ridudegui/settings/videospanebackend.h"
#include "ridudegui/setup/blescandialogbackend.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <functional>

using CountedText = std::function<QString(int)>;
Q_DECLARE_METATYPE(CountedText)

namespace {

// A text of a class, looked up as the class's own tr() looks it up.
CountedText ofClass(const QMetaObject& meta, const char* source)
{
    return [&meta, source](int n) { return QCoreApplication::translate(meta.className(), source, nullptr, n); };
}

// A text of a context named in the code (a QML file's name, a helper's context).
CountedText ofContext(const char* context, const char* source)
{
    return [context, source](int n) { return QCoreApplication::translate(context, source, nullptr, n); };
}

// The sources of the translation's counted texts, read from the file lrelease builds it from.
QSet<QString> translatedSources()
{
    QFile file(QStringLiteral(VELOMIRA_SOURCE_DIR "/i18n/velomira_en.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> sources;
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QLatin1String("source"))
            sources.insert(xml.readElementText());
    }
    return sources;
}

} // namespace

// English plural forms, shipped the Qt way: the program's translation for
// the configured language loads at start, and with English loaded every text
// that counts reads "1 ride" and "2 rides", never "1 ride(s)".
class TestEnglishPlurals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(velomira::i18n::installTranslations(*QCoreApplication::instance(), "en")); }

    // A language without a file of its own keeps the English source texts;
    // English again gives the forms back, with one translator each time.
    void configuredLanguageLoads()
    {
        auto& app = *QCoreApplication::instance();
        const CountedText rides = ofContext("QueueSummaryDialog", "%n ride(s) completed — each saved separately.");
        QVERIFY(!velomira::i18n::installTranslations(app, QStringLiteral("xx")));
        QCOMPARE(rides(2), QStringLiteral("2 ride(s) completed — each saved separately."));
        QVERIFY(velomira::i18n::installTranslations(app, QStringLiteral("en")));
        QCOMPARE(rides(2), QStringLiteral("2\u00a0rides completed — each saved separately."));
        QCOMPARE(app.findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    }

    void countedTexts_data()
    {
        QTest::addColumn<CountedText>("text");
        // The forms for one and for any other count, "#" standing for the count.
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("many");
        using namespace velomira;
        const auto row = [](const char* tag, CountedText text, const QString& one, const QString& many) {
            QTest::newRow(tag) << text << one << many;
        };
        row(
            "catalogue's local videos",
            [](int n) {
                return ofContext("CatalogPage", "You have %1 local video(s), but none match your current filters. "
                                                "Try widening the search criteria.")(n)
                    .arg(n);
            },
            "You have #\u00a0local video, but it does not match your current filters. Try widening the search "
            "criteria.",
            "You have #\u00a0local videos, but none match your current filters. Try widening the search criteria.");
        row("queue summary", ofContext("QueueSummaryDialog", "%n ride(s) completed — each saved separately."),
            "#\u00a0ride completed — each saved separately.", "#\u00a0rides completed — each saved separately.");
        row("recent ride's rings", ofClass(ridudegui::HomeBackend::staticMetaObject, "%n Ring(s)"), "#\u00a0Ring",
            "#\u00a0Rings");
        row(
            "rings this week",
            [](int n) {
                return ridudegui::HomeTexts::weekLine({{QStringLiteral("thisWeek"), n}});
            },
            "This week: #\u00a0Ring", "This week: #\u00a0Rings");
        row(
            "rings to the next star",
            [](int n) {
                return ridudegui::HomeTexts::progressLine({{QStringLiteral("nextIndex"), 4},
                                                           {QStringLiteral("toNextLevel"), 100},
                                                           {QStringLiteral("stars"), 2},
                                                           {QStringLiteral("toNextStar"), n}})
                    .section(QStringLiteral(" \u00b7 "), 0, 0);
            },
            "<b>#</b>\u00a0Ring to the next star", "<b>#</b>\u00a0Rings to the next star");
        row(
            "rides to the next level",
            [](int n) {
                return ridudegui::HomeTexts::weekLine({{QStringLiteral("thisWeek"), 0},
                                                       {QStringLiteral("nextIndex"), 4},
                                                       {QStringLiteral("etaRides"), n}})
                    .section(QStringLiteral(" \u00b7 "), 1)
                    .replace(ridudegui::HomeTexts::levelName(4), QStringLiteral("Next"));
            },
            "At your recent pace: Next in about #\u00a0ride", "At your recent pace: Next in about #\u00a0rides");
        row("weeks to the next level", ofContext("HomeTexts", "At your recent pace: %1 in about %n week(s)"),
            "At your recent pace: %1 in about #\u00a0week", "At your recent pace: %1 in about #\u00a0weeks");
        row("months to the next level", ofContext("HomeTexts", "At your recent pace: %1 in about %n month(s)"),
            "At your recent pace: %1 in about #\u00a0month", "At your recent pace: %1 in about #\u00a0months");
        row(
            "history rebuilt",
            [](int n) { return maingui::salvagedHistoryText(n, 0).section(QStringLiteral(": "), -1); },
            "#\u00a0ride recovered.", "#\u00a0rides recovered.");
        row(
            "unfinished downloads",
            [](int n) {
                return ofClass(maingui::MainWindow::staticMetaObject,
                               "You have %1 unfinished video downloads, do you want to continue downloading?")(n)
                    .arg(n);
            },
            "You have #\u00a0unfinished video download, do you want to continue downloading?",
            "You have #\u00a0unfinished video downloads, do you want to continue downloading?");
        row("quit while downloading",
            ofClass(maingui::QuitGuard::staticMetaObject,
                    "You are currently downloading video(s) for:<b>%1</b><p>Do you really want to quit?</p>"),
            "You are currently downloading the video for:<b>%1</b><p>Do you really want to quit?</p>",
            "You are currently downloading videos for:<b>%1</b><p>Do you really want to quit?</p>");
        row("downloads moved",
            ofClass(ridudegui::VideosPaneBackend::staticMetaObject,
                    "Download location changed. %n downloaded ride(s) moved."),
            "Download location changed. #\u00a0downloaded ride moved.",
            "Download location changed. #\u00a0downloaded rides moved.");
        row(
            "devices found",
            [](int n) {
                return ofClass(ridudegui::BleScanDialogBackend::staticMetaObject, "Scan finished — %1 device(s).")(n)
                    .arg(n);
            },
            "Scan finished — #\u00a0device.", "Scan finished — #\u00a0devices.");
        row(
            "rings on Strava", [](int n) { return ofContext("StravaDescription", "+%1 Ring(s)")(n).arg(n); },
            "+#\u00a0Ring", "+#\u00a0Rings");
        row(
            "explorer's rides",
            [](int n) {
                return ridudegui::HomeTexts::explorerLine({{QStringLiteral("completed"), 3},
                                                           {QStringLiteral("available"), n},
                                                           {QStringLiteral("pct"), 40}})
                    .section(QStringLiteral("</font> "), 1);
            },
            "of #\u00a0ride completed \u00b7 <b>40%</b>", "of #\u00a0rides completed \u00b7 <b>40%</b>");
        row(
            "plan's sessions",
            [](int n) {
                return ridudegui::HomeTexts::planLine({{QStringLiteral("name"), QStringLiteral("Base")},
                                                       {QStringLiteral("currentWeek"), 2},
                                                       {QStringLiteral("weeks"), 4},
                                                       {QStringLiteral("done"), 3},
                                                       {QStringLiteral("total"), n}})
                    .section(QStringLiteral("  \u00b7  "), 2);
            },
            "3 of #\u00a0session done", "3 of #\u00a0sessions done");
        // No one online shows no line at all (the Home tests hold that).
        row("riders online", ofContext("HomeTexts", "%n rider(s) online"), "#\u00a0rider online",
            "#\u00a0riders online");
        row("plan week's rides", ofContext("velomira::ridudegui::TrainingBackend", "%n ride(s) · %1 · TSS %2"),
            "#\u00a0ride · %1 · TSS %2", "#\u00a0rides · %1 · TSS %2");
        row("too few days for a plan",
            ofContext("velomira::ridudegui::TrainingBackend",
                      "Pick at least %n training day(s) -- the busiest week has %n ride(s)."),
            "Pick at least #\u00a0training day -- the busiest week has #\u00a0ride.",
            "Pick at least #\u00a0training days -- the busiest week has #\u00a0rides.");
        row("too few days for the plan's weeks ahead",
            ofContext("velomira::ridudegui::TrainingBackend",
                      "Pick at least %n training day(s) -- a week ahead has %n ride(s)."),
            "Pick at least #\u00a0training day -- a week ahead has #\u00a0ride.",
            "Pick at least #\u00a0training days -- a week ahead has #\u00a0rides.");
        row(
            "level's rings on Strava", [](int n) { return ofContext("StravaDescription", "%1 Ring(s)")(n).arg(n); },
            "#\u00a0Ring", "#\u00a0Rings");
    }

    // Each counted text at 0, 1, 2 and 5: one form for 1, the other for the rest.
    void countedTexts()
    {
        QFETCH(CountedText, text);
        QFETCH(QString, one);
        QFETCH(QString, many);
        for (const int n : {0, 1, 2, 5}) {
            const QString expected = QString(n == 1 ? one : many).replace(QLatin1Char('#'), QString::number(n));
            const QString shown = text(n);
            QCOMPARE(shown, expected);
            QVERIFY2(!shown.contains(QLatin1String("(s)")), qPrintable(shown));
            // The count and its word never part at the end of a line.
            const QRegularExpression plainSpaceAfterCount(QStringLiteral("(?<![\\d.,%])%1(?:</b>|</font>)* ").arg(n));
            QVERIFY2(!shown.contains(plainSpaceAfterCount), qPrintable(shown));
        }
    }

    // No translated text of the program counts with "(s)" without English
    // forms for it: a new one fails here until the translation has its forms.
    void everyCountedTextHasItsForms()
    {
        // Texts whose "(s)" counts nothing: seconds, and a choice of one file or two.
        const QSet<QString> plain{QStringLiteral("Elapsed (s)"),
                                  QStringLiteral("Which file(s) to save for each ride. FIT is the modern standard "
                                                 "used for all uploads (Strava, TrainingPeaks, Intervals.icu, "
                                                 "Velomira). Add TCX only if another tool you use needs it.")};
        // The unfinished downloads' question has a fixed title that is never
        // translated: it keeps its "(s)" and has no forms, and a tr() round
        // it is a fault, not a text waiting for its forms.
        const QString fixedTitle = QStringLiteral("Unfinished download(s)");
        const QSet<QString> translated = translatedSources();
        QVERIFY(!translated.isEmpty());
        QVERIFY2(!translated.contains(fixedTitle), qPrintable(fixedTitle));
        // A translated text: its source as the first literal of tr, qsTr or
        // a helper named `counted`, or the second (after the context) of
        // translate or QT_TRANSLATE_NOOP, with the literals that C++ joins.
        static const QRegularExpression call(
            QStringLiteral("(?:(?:\\bqsTr|\\btr|\\bcounted)\\s*\\(|(?:\\btranslate|QT_TRANSLATE_NOOP)\\s*\\(\\s*"
                           "\"[^\"]*\"\\s*,)\\s*((?:\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)"));
        static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
        QStringList missing;
        QSet<QString> found;
        for (const char* folder :
             {"ridudegui", "maingui", "network", "app", "generalgui", "importer", "video", "ride", "config", "util"}) {
            QDirIterator files(
                QStringLiteral(VELOMIRA_SOURCE_DIR "/") + QLatin1String(folder),
                {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml"), QStringLiteral("*.js")},
                QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString code = QString::fromUtf8(file.readAll());
                for (auto match = call.globalMatch(code); match.hasNext();) {
                    QString source;
                    for (auto part = literal.globalMatch(match.next().captured(1)); part.hasNext();)
                        source += part.next().captured(1);
                    source.replace(QLatin1String("\\\""), QLatin1String("\""));
                    // The escapes of the code's own literals, as the text reaches the lookup.
                    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9a-fA-F]{4})"));
                    for (auto found = escape.match(source); found.hasMatch(); found = escape.match(source))
                        source.replace(found.capturedStart(), found.capturedLength(),
                                       QChar(char16_t(found.captured(1).toUShort(nullptr, 16))));
                    if (!source.contains(QLatin1String("(s)")) || plain.contains(source))
                        continue;
                    if (source == fixedTitle) {
                        missing << files.fileName() + QStringLiteral(": the fixed title is translated: ") + source;
                        continue;
                    }
                    found.insert(source);
                    if (!translated.contains(source))
                        missing << files.fileName() + QStringLiteral(": ") + source;
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
        // And the other way: every "(s)" form of the translation is one the code shows.
        for (const QString& source : translated)
            QVERIFY2(!source.contains(QLatin1String("(s)")) || found.contains(source), qPrintable(source));
    }
};

QTEST_GUILESS_MAIN(TestEnglishPlurals)
#include "tst_englishplurals.moc"
