#include "ridudegui/controls/qmlmodule.h"
#include "tests/support/knownfault.h"
#include "tests/support/testenvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

#include <optional>

// The screens' Shapes drawn again, unchanged, after they left the window and
// came back, as a page does while out of sight: under the software renderer
// (the offscreen platform the program's journeys run on) and under Xvfb with
// Mesa's OpenGL. Qt 6.4's own Shape died there in the frame's sync whenever
// its new node was made where the old one had been freed.
class TestSteadyShape : public QObject
{
    Q_OBJECT

    velomira::test::TestEnvironment m_env;

    static QImage frame(QQuickView& view)
    {
        QImage image = view.grabWindow();
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // The window once two frames in a row agree: a layer shows its item a
    // frame late when it first draws, and again after its item was away.
    static QImage settled(QQuickView& view)
    {
        QImage last = frame(view);
        for (int i = 0; i < 10; ++i) {
            QImage next = frame(view);
            if (next == last)
                break;
            last = std::move(next);
        }
        return last;
    }

    // Whether the picture shows more than the plain background.
    static bool drawsSomething(const QImage& image)
    {
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != background)
                    return true;
            }
        }
        return false;
    }

    // Whether this Qt's own Shape still shows the fault (set by stockShapeStillFaults).
    std::optional<bool> m_stockShapeFaults;

private slots:
    // Whether the workaround is still needed: the rounds below, with Qt's own
    // Shape in place of SteadyShape, in a program of their own, which dies
    // where the fault is still there. Reported either way.
    void stockShapeStillFaults()
    {
        if (qEnvironmentVariableIsSet("VELOMIRA_STOCK_SHAPE"))
            QSKIP("the rounds' own program");
        QProcess rounds;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELOMIRA_STOCK_SHAPE"), QStringLiteral("1"));
        rounds.setProcessEnvironment(environment);
        rounds.setProcessChannelMode(QProcess::MergedChannels);
        rounds.start(QCoreApplication::applicationFilePath(), {QStringLiteral("drawnAgainAfterLeavingTheWindow")});
        QVERIFY(rounds.waitForStarted());
        QVERIFY(rounds.waitForFinished(-1));
        m_stockShapeFaults = rounds.exitStatus() != QProcess::NormalExit || rounds.exitCode() != 0;
        qInfo().noquote() << (*m_stockShapeFaults
                                  ? QStringLiteral("Qt %1's own Shape still fails drawn again after leaving the "
                                                   "window (%2): SteadyShape is still needed")
                                        .arg(QString::fromLatin1(qVersion()),
                                             rounds.exitStatus() == QProcess::NormalExit
                                                 ? QStringLiteral("a picture that differs")
                                                 : QStringLiteral("it died"))
                                  : QStringLiteral("Qt %1's own Shape is drawn again whole after leaving the "
                                                   "window: SteadyShape is no longer needed")
                                        .arg(QString::fromLatin1(qVersion())));
    }

    void drawnAgainAfterLeavingTheWindow_data()
    {
        QTest::addColumn<QString>("drawing");
        const QString threePaths =
            QStringLiteral("  ShapePath { strokeColor: 'red'; strokeWidth: 3; fillColor: 'transparent';"
                           " startX: 5; startY: 5; PathLine { x: 70; y: 5 } }\n"
                           "  ShapePath { strokeColor: 'transparent'; fillColor: 'blue';"
                           " startX: 5; startY: 20; PathLine { x: 70; y: 20 } PathLine { x: 40; y: 55 } }\n"
                           "  ShapePath { strokeColor: 'white'; strokeWidth: 2; fillColor: 'transparent';"
                           " PathPolyline { path: [Qt.point(2, 58), Qt.point(40, 30), Qt.point(78, 58)] } }");
        // The rounds' own program draws Qt's Shape, which the screens' shapes are otherwise drawn with.
        if (qEnvironmentVariableIsSet("VELOMIRA_STOCK_SHAPE")) {
            QTest::newRow("one path") << QStringLiteral(
                "Shape { width: 24; height: 40\n"
                "  ShapePath { fillColor: 'orangered'; strokeColor: 'transparent';"
                " startX: 0; startY: 0; PathLine { x: 24; y: 0 } PathLine { x: 12; y: 40 } } }");
            QTest::newRow("one path, multisampled")
                << QStringLiteral("Shape { x: 10; y: 10; width: 21; height: 30; layer.enabled: true; layer.samples: 4\n"
                                  "  ShapePath { fillColor: 'gold'; strokeColor: '#99000000'; strokeWidth: 1;"
                                  " startX: 0; startY: 0; PathLine { x: 21; y: 0 } PathLine { x: 10; y: 30 } } }");
            QTest::newRow("three paths") << QStringLiteral("Shape { width: 80; height: 60\n%1 }").arg(threePaths);
            return;
        }
        QTest::newRow("live map's pin") << QStringLiteral("PinShape { width: 24; height: 40; fillColor: 'orangered' }");
        QTest::newRow("ranking's pin, multisampled")
            << QStringLiteral("PinShape { x: 10; y: 10; width: 21; height: 30; strokeColor: '#99000000';"
                              " strokeWidth: 1; smoothed: true; fillColor: 'gold' }");
        QTest::newRow("profile's marker")
            << QStringLiteral("GeoMarker { pinPointX: 40; pinPointY: 70; width: 36; height: 60; fillColor: 'gold' }");
        QTest::newRow("power target arrow")
            << QStringLiteral("PowerTargetArrow { width: 60; height: 40; target: 200; power: 100 }");
        QTest::newRow("chevron") << QStringLiteral(
            "CalmChevron { x: 10; y: 10; width: 30; height: 18; color: 'white' }");
        QTest::newRow("picture corners") << QStringLiteral(
            "Rectangle { width: 80; height: 60; color: 'red'\n"
            "  PictureCorners { anchors.fill: parent; radius: 14; backdrop: 'white' } }");
        QTest::newRow("bare shape of three paths")
            << QStringLiteral("SteadyShape { width: 80; height: 60\n%1 }").arg(threePaths);
    }

    // Out of the window and back, shown all along or hidden while away and
    // shown once back; the renderer's memory makes a node at the freed
    // address likely within a few rounds.
    void drawnAgainAfterLeavingTheWindow()
    {
        QFETCH(QString, drawing);
        QQuickView view;
        velomira::ridudegui::prepareQmlEngine(*view.engine());
        view.setSource(QUrl(QStringLiteral("data:text/plain,")
                            + QString::fromLatin1(QUrl::toPercentEncoding(
                                QStringLiteral("import QtQuick\nimport QtQuick.Shapes\nimport velomira\n"
                                               "Rectangle { width: 100; height: 80; color: '#204060'\n"
                                               "  Item { objectName: 'page'; anchors.fill: parent\n"
                                               "    %1 } }")
                                    .arg(drawing)))));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem* root = view.rootObject();
        auto* page = root->findChild<QQuickItem*>(QStringLiteral("page"));
        QVERIFY(page && !page->childItems().isEmpty());
        QQuickItem* drawn = page->childItems().constFirst();

        const QImage before = settled(view);
        QVERIFY(drawsSomething(before));
        // Built without Qt's private parts, the screens' shapes are Qt's own.
        if (!velomira::ridudegui::builtWithQtPrivateParts() && m_stockShapeFaults.value_or(false))
            VELOMIRA_KNOWN_FAULT("this Qt's own Shape fails drawn again after leaving the window, and the screens "
                                 "draw with it (VELOMIRA_QT_PRIVATE is off)");
        for (int round = 0; round < 24; ++round) {
            const bool hiddenWhileAway = round % 2 == 1;
            if (hiddenWhileAway) {
                drawn->setVisible(false);
                frame(view);
            }
            page->setParentItem(nullptr);
            frame(view);
            page->setParentItem(root);
            frame(view);
            if (hiddenWhileAway)
                drawn->setVisible(true);
            QTRY_VERIFY2(frame(view) == before, qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }

    // A plain Shape on a screen would bring the crash back.
    void everyShapeOfTheScreensIsSteady()
    {
        static const QRegularExpression plainShape(QStringLiteral("(^|[\\s:{;])Shape\\s*\\{"));
        int files = 0;
        QDirIterator it(QStringLiteral(":/qt/qml/velomira"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // Qt's own, where the program is built without SteadyShape.
            if (QFileInfo(file).fileName() == QLatin1String("SteadyShape.qml"))
                continue;
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++files;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                QVERIFY2(!plainShape.match(lines.at(i)).hasMatch(),
                         qPrintable(QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(i + 1).arg(lines.at(i))));
        }
        QVERIFY(files > 100);
    }
};

QTEST_MAIN(TestSteadyShape)
#include "tst_steadyshape.moc"
