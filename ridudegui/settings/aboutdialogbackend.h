#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The About pane: the application's version.
class AboutDialogBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    explicit AboutDialogBackend(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    QString appVersion() const { return QStringLiteral("1.2.3.45"); }
};

} // namespace velomira::ridudegui
