#pragma once

#include <QObject>
#include <QString>

namespace velomira::network {

// Sign in with Apple; this desktop build has no way to reach it and says so.
class AppleSignInHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    void performSignIn();

signals:
    void loggedIn(const QString& email, const QString& subject, const QString& fullName);
    void error(const QString& reason);
};

} // namespace velomira::network
