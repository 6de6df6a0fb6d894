#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The texts of Home's progress tiles and training card. The service sends the
// figures as they are; every sentence the rider reads is built and translated here.
class HomeTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    HomeTexts() = default;

    Q_INVOKABLE static QString levelName(const QVariant& index);
    // A whole number with the locale's grouping; missing or null is 0.
    Q_INVOKABLE static QString fmt(const QVariant& n);
    Q_INVOKABLE static QString stars(const QVariantMap& level);
    Q_INVOKABLE static QString levelHelp();
    Q_INVOKABLE static QString progressLine(const QVariantMap& level);
    Q_INVOKABLE static QString weekLine(const QVariantMap& level);
    Q_INVOKABLE static QString explorerLine(const QVariantMap& explorer);
    Q_INVOKABLE static QString planLine(const QVariantMap& plan);
    Q_INVOKABLE static QString sessionFacts(const QVariantMap& session);
    // "Welcome back" only to a rider who has ridden: a first start is no return.
    Q_INVOKABLE static QString greeting(const QString& riderName, bool hasRidden);
    // "12 riders online  ·  3 riding now"; empty for no one online.
    Q_INVOKABLE static QString ridersOnline(int online, int riding);
    // The hero's tag: the reason in capitals, for a new ride with its release day.
    Q_INVOKABLE static QString heroTag(const QString& reason, const QString& releaseText);
    // The hero's facts that have a value, each a map of "value" and "caption".
    Q_INVOKABLE static QVariantList heroFacts(const QVariantMap& hero);
    // A ride tile's figures as styled text: its texts escaped, the rating's star in amber.
    Q_INVOKABLE static QString rideFigures(const QVariantMap& ride);
};

} // namespace velomira::ridudegui
