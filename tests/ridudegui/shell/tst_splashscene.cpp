#include "quickitems.h"

#include "ridudegui/controls/qmlmodule.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>


namespace {

class SplashHost : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message MEMBER message NOTIFY messageChanged)
    Q_PROPERTY(QString version MEMBER version CONSTANT)

public:
    QString message;
    QString version;

signals:
    void messageChanged();
};

} // namespace

class TstSplashScene : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQuickItem> load(SplashHost* host)
    {
        velomira::ridudegui::prepareQmlEngine(m_engine);
        QQmlComponent component(&m_engine, QUrl(velomira::ridudegui::qmlFileUrl("SplashScreen.qml")));
        const QVariantMap properties{{QStringLiteral("splash"), QVariant::fromValue<QObject*>(host)}};
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        if (!root)
            qWarning() << component.errorString();
        return root;
    }

    QQmlEngine m_engine;

private slots:
    void versions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("major");
        QTest::newRow("four parts") << "1.2.3.4" << "1.2";
        QTest::newRow("one part") << "7" << "7";
        QTest::newRow("empty") << "" << "";
    }

    void versions()
    {
        QFETCH(QString, version);
        QFETCH(QString, major);
        SplashHost host;
        host.version = version;
        auto root = load(&host);
        QVERIFY(root);
        QCOMPARE(root->property("majorVersion").toString(), major);
        QCOMPARE(root->property("fullVersion").toString(), version);
    }

    void statusFollowsHostAndKeepsItsBottomEdge()
    {
        SplashHost host;
        host.version = "1.2.3.4";
        host.message = "Signing in";
        auto root = load(&host);
        QVERIFY(root);
        QQuickItem* status = textItemShowing(root.get(), "Signing in");
        QVERIFY(status);
        QCOMPARE(status->y() + status->height(), 396.0);
        host.message = "Importing the ride catalogue and downloading every control file of every ride";
        emit host.messageChanged();
        QCOMPARE(status->property("text").toString(), host.message);
        QCOMPARE(status->property("lineCount").toInt(), 1);
        QVERIFY(status->property("truncated").toBool());
        QCOMPARE(status->y() + status->height(), 396.0);
    }

    void withoutHostTextsAreEmpty()
    {
        auto root = load(nullptr);
        QVERIFY(root);
        QCOMPARE(root->property("fullVersion").toString(), QString());
        const QList<QQuickItem*> items = root->findChildren<QQuickItem*>();
        bool footerFound = false;
        for (QQuickItem* item : items) {
            if (item->inherits("QQuickText") && item->property("text").toString().endsWith("\nVersion "))
                footerFound = true;
        }
        QVERIFY(footerFound);
    }
};

QTEST_MAIN(TstSplashScene)
#include "tst_splashscene.moc"
