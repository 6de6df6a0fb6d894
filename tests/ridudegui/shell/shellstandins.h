#pragma once

#include <QQmlContext>
#include <QQmlPropertyMap>

namespace velomira::test {

// What the application window reads before any page: the training back-end
// and the rail's account (a rider named Sam, signed in or not), owned by owner.
// Returns the window's initial properties: it opens windowed, with the account.
inline QVariantMap putShellStandIns(QQmlContext* context, QObject* training, bool signedIn, QObject* owner)
{
    auto* account = new QQmlPropertyMap(owner);
    account->insert(QStringLiteral("isLoggedIn"), signedIn);
    account->insert(QStringLiteral("userName"), QStringLiteral("Sam Rider"));
    account->insert(QStringLiteral("userPictureDataUrl"), QString());
    context->setContextProperty(QStringLiteral("trainingBackend"), training);
    return {{QStringLiteral("startWindowed"), true},
            {QStringLiteral("account"), QVariant::fromValue<QObject*>(account)}};
}

} // namespace velomira::test
