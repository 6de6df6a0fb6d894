#pragma once

#include "util/jsonnumbers.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>

// What the Training back-end's parts share: the request timeout, the day the
// service is asked about and the names and colours of its numbers.
namespace velomira::ridudegui::trainingcommon {

inline constexpr std::chrono::milliseconds kRequestTimeout{10000};

// Indexes a service answer's workouts and gives their rows by workout id.
using RowIndexer = std::function<QHash<int, QVariantMap>(const QJsonArray& entries)>;

// The texts of the back-end's parts keep the back-end's translation context.
inline QString trainingText(const char* text)
{
    return QCoreApplication::translate("velomira::ridudegui::TrainingBackend", text);
}

// A text that counts, in the same context: its form for the count n.
inline QString counted(const char* text, int n)
{
    return QCoreApplication::translate("velomira::ridudegui::TrainingBackend", text, nullptr, n);
}

// A whole figure of the service's answers: fallback unless a whole number
// within an int.
inline int figureOf(const QJsonValue& value, int fallback = 0)
{
    return util::json::wholeInt(value, fallback, lcNet, "training figure");
}

inline QString todayIso()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

inline QString todayQuery()
{
    return QStringLiteral("?today=") + todayIso();
}

inline QString categoryColor(int category)
{
    static const char* const colours[] = {"#2fb344", "#206bc4", "#f76707", "#ae3ec9", "#0ca678", "#d63939"};
    return category >= 1 && category <= 6 ? QString::fromLatin1(colours[category - 1]) : QStringLiteral("#667382");
}

inline QString levelName(int level)
{
    switch (level) {
    case 1:
        return QObject::tr("Beginner");
    case 2:
        return QObject::tr("Intermediate");
    case 3:
        return QObject::tr("Advanced");
    default:
        return {};
    }
}

inline QString roleText(int role)
{
    switch (role) {
    case 1:
        return QObject::tr("Key");
    case 3:
        return QObject::tr("Recovery");
    case 4:
        return QObject::tr("Test");
    default:
        return {};
    }
}

} // namespace velomira::ridudegui::trainingcommon
