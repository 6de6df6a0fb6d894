#pragma once

#include <QQmlContext>
#include <QQmlPropertyMap>

namespace velomira::test {

// What the application window reads before any page: the training back-end,
// the rail's account (a rider named Sam, signed in or not) and a window that
// opens windowed. The account is owned by owner.
inline void putShellStandIns(QQmlContext* context, QObject* training, bool signedIn, QObject* owner)
{
    auto* account = new QQmlPropertyMap(owner);
    account->insert(QStringLiteral("isLoggedIn"), signedIn);
    account->insert(QStringLiteral("userName"), QStringLiteral("Sam Rider"));
    account->insert(QStringLiteral("userPictureDataUrl"), QString());
    context->setContextProperty(QStringLiteral("trainingBackend"), training);
    context->setContextProperty(QStringLiteral("account"), account);
    context->setContextProperty(QStringLiteral("shellStartWindowed"), true);
}

} // namespace velomira::test
