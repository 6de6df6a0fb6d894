#pragma once

#include <QObject>
#include <QString>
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
};

} // namespace velomira::ridudegui
