#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velomira::config {

// The ride screen's built-in metrics presets: named sets of free-ride dial
// cells, the values of the setting "metricsPreset". The one source of the
// preset ids, their cells and the labels the rider chooses them by: the dial
// bar asks it which cells to show, the settings page which presets to offer.
// A preset is a set: the dial bar keeps its own order of the cells.
class MetricsPresets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString defaultId READ defaultId CONSTANT)
    Q_PROPERTY(QStringList order READ order CONSTANT)
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)

public:
    using QObject::QObject;

    // The preset of an id that names none, the default of the setting.
    static QString defaultId();
    // The preset ids in the order they are offered to the rider.
    static QStringList order();
    // The presets in that order as {id, displayName} entries, the labels translated.
    static QVariantList choices();

    // The cells of the preset `id`, as it lists them; an id that names no
    // preset (empty, stale or damaged, letter case counts) gives the default's.
    Q_INVOKABLE static QStringList setFor(const QString& id);
    Q_INVOKABLE static bool has(const QString& id, const QString& cellId);
    // "Name — the cells it shows", translated; the default's for an unknown id.
    Q_INVOKABLE static QString label(const QString& id);
    // The rider's name of a free-ride cell ("Heart Rate" for "hr"), translated; empty for another id.
    Q_INVOKABLE static QString cellName(const QString& cellId);
};

} // namespace velomira::config
