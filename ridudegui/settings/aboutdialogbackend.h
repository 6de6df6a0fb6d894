#pragma once

#include <QObject>
#include <QString>

namespace velomira::ridudegui {

// The About pane: the application's version.
class AboutDialogBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    explicit AboutDialogBackend(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString appVersion() const { return QStringLiteral("1.2.3.45"); }
};

} // namespace velomira::ridudegui
