#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class QQuickView;

namespace velomira::maingui {

// Shows the start-up splash in a frameless window centred on the primary
// screen and gives it the live status line and the version.
class SplashScreen : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(bool is64Bit READ is64Bit CONSTANT)

public:
    static constexpr int WIDTH = 960;
    static constexpr int HEIGHT = 480;

    explicit SplashScreen(QObject* parent = nullptr);
    ~SplashScreen() override;

    void setWindowTitle(const QString& title);
    void show();
    void close();

    QString message() const { return m_message; }
    QString version() const;
    bool is64Bit() const { return true; }
    QQuickView* view() const { return m_view.get(); }

    // Where the splash's corner goes so that its centre is the screen's.
    static QPoint centredPosition(const QRect& screen);

public slots:
    void showVersion() {}
    void showMessage(const QString& message);

signals:
    void messageChanged();

private:
    QString m_message;
    std::unique_ptr<QQuickView> m_view;
};

} // namespace velomira::maingui
