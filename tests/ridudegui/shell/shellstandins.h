#pragma once

#include <QQmlPropertyMap>
#include <QVariantMap>

namespace velomira::test {

// What the application window reads before any page: the training back-end
// and the rail's account (a rider named Sam, signed in or not), owned by owner.
// Returns the window's initial properties: it opens windowed, with that training and the account.
inline QVariantMap putShellStandIns(QObject* training, bool signedIn, QObject* owner)
{
    auto* account = new QQmlPropertyMap(owner);
    account->insert(QStringLiteral("isLoggedIn"), signedIn);
    account->insert(QStringLiteral("userName"), QStringLiteral("Sam Rider"));
    account->insert(QStringLiteral("userPictureDataUrl"), QString());
    return {{QStringLiteral("startWindowed"), true},
            {QStringLiteral("training"), QVariant::fromValue(training)},
            {QStringLiteral("account"), QVariant::fromValue<QObject*>(account)}};
}

} // namespace velomira::test
