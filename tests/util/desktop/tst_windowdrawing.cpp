// Windows drawn by Mesa's software rasteriser after the program's drawing
// settings: the rasteriser runs on the threads the program chose, or on those
// the user asked for, since the settings must be in place before Mesa reads
// them.

#include "util/desktop/displayhelpers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

namespace {

// The threads of this process Mesa's rasteriser named after itself.
int rasteriserThreads()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("llvmpipe-"))
            ++count;
    }
    return count;
}

} // namespace

class TstWindowDrawing : public QObject
{
    Q_OBJECT

public:
    // What LP_NUM_THREADS held before the program's settings, if anything.
    explicit TstWindowDrawing(QByteArray usersThreads)
        : m_usersThreads(std::move(usersThreads))
    {
    }

private slots:
    void theRasteriserRunsOnTheChosenThreads()
    {
        QQuickWindow window;
        window.setColor(Qt::darkGreen);
        window.resize(320, 200);
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.show();
        QVERIFY(swapped.wait(60000));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        const int expected =
            m_usersThreads.isEmpty() ? velomira::util::softwareRasteriserThreads() : m_usersThreads.toInt();
        QCOMPARE(rasteriserThreads(), expected);
    }

private:
    QByteArray m_usersThreads;
};

int main(int argc, char** argv)
{
    QByteArray usersThreads = qgetenv("LP_NUM_THREADS");
    velomira::util::setWindowDrawing();
    // As the program's: the application object makes the contexts' shared
    // one, and with it Mesa's screen, which reads the threads there and then.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QGuiApplication app(argc, argv);
    TstWindowDrawing test(std::move(usersThreads));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowdrawing.moc"
