#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velomira::ridudegui {

// The theme's link colour for QML. Rich text ignores a text item's own link
// colour, so screens pass their HTML through links() to colour the anchors.
class ThemeColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor link READ link NOTIFY changed)
    // Text and marks of a failure, readable (4.5:1) on the theme's window colour.
    Q_PROPERTY(QColor error READ error NOTIFY changed)

public:
    ThemeColors();

    QColor link() const;
    QColor error() const;
    Q_INVOKABLE QString links(const QString& html, const QColor& color) const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The product website. link() builds its addresses with QUrl, so a path can
// never change the host the link points to.
class VelomiraWebsite : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString url READ url CONSTANT)

public:
    VelomiraWebsite() = default;

    QString url() const;
    Q_INVOKABLE QString link(const QString& path) const;
};

} // namespace velomira::ridudegui
