#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <QSet>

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
    // A modal window (the terms, the sign-in, a question) waits for the rider.
    Q_PROPERTY(bool waitingForRider READ waitingForRider NOTIFY waitingForRiderChanged)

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
    bool waitingForRider() const { return !m_modalWindows.isEmpty(); }
    // The splash's window, until it is closed.
    QQuickView* view() const { return m_view.get(); }

    // Where the splash's corner goes so that its centre is the screen's.
    static QPoint centredPosition(const QRect& screen);

public slots:
    void showVersion() {}
    void showMessage(const QString& message);

signals:
    void messageChanged();
    void waitingForRiderChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setModalWindowShown(QObject* window, bool shown);

    QString m_message;
    QSet<QObject*> m_modalWindows;
    std::unique_ptr<QQuickView> m_view;
};

} // namespace velomira::maingui
