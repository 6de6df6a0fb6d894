#include "importer/workoutitemmodel.h"
#include "ridestart/ridestartfixtures.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/controls/topleveldialog.h"
#include "ridudegui/details/queuesummarydialog.h"
#include "ridudegui/ridestart/endrundialog.h"
#include "ridudegui/setup/logindialogbackend.h"
#include "ridudegui/training/workoutchooserdialog.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTest>

#include <functional>
#include <optional>

using velomira::model::ActivityFile;
using velomira::model::ActivitySample;

namespace {

// What the screen showed of a dialog window at its first frame.
struct FirstFrame
{
    QImage screen;
    QRectF title;
    // How see-through the window was when the screen first showed it, before it had a frame.
    std::optional<qreal> opacityBeforeFrame;
    QColor sheetColor;
    qint64 msFromShow = -1;
};

// The first item named objectName under item, depth first.
QQuickItem* findItem(QQuickItem* item, const QString& objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    return nullptr;
}

// Catches the next dialog window the moment it is shown and, once its first
// frame has reached the screen, takes what the X server shows of it (not a
// fresh render of the scene, which would draw what the rider never saw), then
// closes the window.
class FirstFrameCatcher : public QObject
{
public:
    explicit FirstFrameCatcher(FirstFrame& frame)
        : m_frame(frame)
    {
        qApp->installEventFilter(this);
    }
    ~FirstFrameCatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* view = qobject_cast<QQuickView*>(watched);
        if (view && view == m_caught && event->type() == QEvent::Expose && view->isExposed() && m_frame.msFromShow < 0
            && !m_frame.opacityBeforeFrame)
            m_frame.opacityBeforeFrame = view->opacity();
        if (!view || event->type() != QEvent::Show || m_caught)
            return false;
        m_caught = view;
        m_shown.start();
        connect(
            view, &QQuickWindow::frameSwapped, this, [this] { takeFrame(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void takeFrame()
    {
        if (!m_caught || m_frame.msFromShow >= 0)
            return;
        m_frame.msFromShow = m_shown.elapsed();
        m_frame.screen = m_caught->screen()->grabWindow(m_caught->winId()).toImage();
        QQuickItem* root = m_caught->rootObject();
        if (QQuickItem* title = findItem(root, QStringLiteral("dialogTitle"))) {
            m_frame.title = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
        }
        if (root)
            m_frame.sheetColor = root->property("color").value<QColor>();
        m_caught->close();
    }

    FirstFrame& m_frame;
    QPointer<QQuickView> m_caught;
    QElapsedTimer m_shown;
};

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

ActivityFile tenMinuteRide()
{
    ActivityFile activity("Col", "Full", QDateTime(QDate(2026, 5, 1), QTime(9, 0)), true);
    for (int s = 0; s <= 600; ++s)
        activity.addSample(ActivitySample::builder(std::chrono::seconds(s))
                               .type(ActivitySample::RIDE)
                               .power(200)
                               .speed(8.0)
                               .distance(s * 8.0)
                               .distanceOnTrack(s * 8.0)
                               .altitude(100 + s * 0.1)
                               .build());
    return activity;
}

} // namespace

Q_DECLARE_METATYPE(std::function<void()>)

// The dialogs and questions of their own window have their sheet and title drawn in the
// first frame the rider sees of them: never an empty, see-through window while
// their content is still being built.
class TestDialogFirstFrame : public QObject
{
    Q_OBJECT

    std::unique_ptr<velomira::test::TestEnvironment> m_environment;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("what the screen shows is read from the X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
    }

    void titleIsDrawnInTheFirstFrame_data()
    {
        QTest::addColumn<std::function<void()>>("open");
        QTest::newRow("End Ride") << std::function<void()>([] {
            velomira::ride::EndRunDialogArguments arguments;
            arguments.phase = velomira::model::ActivityPhase::RIDE;
            arguments.ftp = 250;
            arguments.riderWeightKg = 80;
            arguments.activityFile = tenMinuteRide();
            velomira::ridudegui::runEndRunDialogQml(arguments, {}, {}, nullptr);
        });
        QTest::newRow("Choose Workout") << std::function<void()>([] {
            const auto ride = velomira::test::startableRide("Climb", false);
            velomira::ridudegui::runWorkoutChooserDialogQml(
                ride, ride.courses().front(), {},
                std::make_unique<velomira::util::WorkoutItemModel>(QMap<QString, velomira::model::Workout>()),
                QDir::tempPath(), 250, nullptr, nullptr, nullptr);
        });
        QTest::newRow("Log in") << std::function<void()>([] {
            // As the settings open it when the shell has no overlay to mount it in.
            velomira::ridudegui::LoginDialogBackend backend(nullptr);
            velomira::ridudegui::TopLevelDialog dialog;
            dialog.backend = &backend;
            dialog.propertyName = QStringLiteral("loginDialog");
            dialog.source = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/LoginDialog.qml");
            dialog.title = QStringLiteral("Log in");
            dialog.minimumSize = QSize(460, 400);
            dialog.openingSize = QSize(480, 440);
            velomira::ridudegui::runTopLevelDialog(dialog, nullptr);
        });
        QTest::newRow("Queue complete") << std::function<void()>([] {
            // At the end of a queue of rides, over the ride screen.
            velomira::ridudegui::runQueueSummaryDialogQml(2, 5000.0, 40.0, 900, 120.0, nullptr,
                                                          {{9101, QStringLiteral("Lake"), false}}, {}, nullptr);
        });
        QTest::newRow("Really discard?") << std::function<void()>([] {
            // With no shell to mount it in, the question opens a window of its own.
            velomira::ui::warning(nullptr, QStringLiteral("Really discard?"),
                                  QStringLiteral("Do you really want to discard this ride?"),
                                  velomira::ui::Discard | velomira::ui::Cancel, velomira::ui::Cancel);
        });
    }

    void titleIsDrawnInTheFirstFrame()
    {
        QFETCH(std::function<void()>, open);
        FirstFrame frame;
        {
            FirstFrameCatcher catcher(frame);
            open(); // returns once the catcher has closed the window
        }
        qInfo() << QTest::currentDataTag() << "first frame" << frame.msFromShow << "ms after the show";
        QVERIFY2(frame.msFromShow >= 0, "the window was never drawn");
        QVERIFY2(frame.title.isValid(), "no title item in the dialog");
        QVERIFY(frame.sheetColor.isValid());
        // Where a window system lets through what lies behind a window with no
        // frame yet, the window is not seen until its first frame.
        if (frame.opacityBeforeFrame)
            QCOMPARE(*frame.opacityBeforeFrame, 0.0);

        // The sheet's colour fills the corner; the title's letters stand out of it in its box.
        const QImage& screen = frame.screen;
        const qreal ratio = screen.devicePixelRatio();
        QVERIFY(near(screen.pixelColor(2, 2), frame.sheetColor, 6));
        const QRect box = QRectF(frame.title.topLeft() * ratio, frame.title.size() * ratio)
                              .toAlignedRect()
                              .intersected(screen.rect());
        int ink = 0;
        int sheet = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                ++(near(screen.pixelColor(x, y), frame.sheetColor, 6) ? sheet : ink);
        QVERIFY2(ink >= 30, qPrintable(QStringLiteral("%1 pixels of letters").arg(ink)));
        QVERIFY2(sheet > ink, qPrintable(QStringLiteral("%1 pixels of the sheet's colour").arg(sheet)));
    }
};

QTEST_MAIN(TestDialogFirstFrame)
#include "tst_dialogfirstframe.moc"
