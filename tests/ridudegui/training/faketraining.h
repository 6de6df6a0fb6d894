#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Stands in for the Training section's back-end: what the shell's banners and
// title read, and what the Training page reads.
class FakeTraining : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString pendingTitle MEMBER pendingTitle CONSTANT)
    Q_PROPERTY(bool planOpen MEMBER planOpen CONSTANT)

    // What the Training page reads.
    Q_PROPERTY(QVariantMap myPlan MEMBER myPlan CONSTANT)
    Q_PROPERTY(QVariantMap nextSession MEMBER nextSession CONSTANT)
    Q_PROPERTY(QVariantList schedule MEMBER schedule CONSTANT)
    Q_PROPERTY(QVariantList categories MEMBER categories CONSTANT)
    Q_PROPERTY(QVariantMap plan MEMBER plan CONSTANT)
    Q_PROPERTY(QVariantList planWeeks MEMBER planWeeks CONSTANT)
    Q_PROPERTY(bool planLoading MEMBER planLoading CONSTANT)
    Q_PROPERTY(bool planFailed MEMBER planFailed CONSTANT)
    Q_PROPERTY(bool failed MEMBER failed CONSTANT)
    Q_PROPERTY(bool signedIn MEMBER signedIn CONSTANT)
    Q_PROPERTY(bool busy MEMBER busy NOTIFY busyChanged)
    Q_PROPERTY(QString actionError MEMBER actionError CONSTANT)
    Q_PROPERTY(int ftp MEMBER ftp CONSTANT)
    Q_PROPERTY(QVariantList workouts MEMBER workouts CONSTANT)
    Q_PROPERTY(bool loading MEMBER loading NOTIFY loadingChanged)

public:
    QString pendingTitle = QStringLiteral("Sweet spot <3 x 12 min> & cool-down");
    bool planOpen = false;
    QVariantMap myPlan;
    QVariantMap nextSession;
    QVariantList schedule;
    QVariantList categories;
    QVariantMap plan;
    QVariantList planWeeks;
    bool planLoading = false;
    bool planFailed = false;
    bool failed = false;
    bool signedIn = true;
    bool busy = false;
    QString actionError;
    int ftp = 245;
    QVariantList workouts;
    bool loading = false;
    Q_INVOKABLE void cancelPendingRide() {}
    Q_INVOKABLE void closePlan() {}
    Q_INVOKABLE void openUrl(const QString&) {}
    Q_INVOKABLE void startPlan(const QString&, const QVariantList&, const QString&) {}
    Q_INVOKABLE void setActive(bool) {}
    Q_INVOKABLE QString isoDate(int offset) const { return QDate(2026, 12, 16).addDays(offset).toString(Qt::ISODate); }
    Q_INVOKABLE QStringList dayNames() const { return {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}; }
    Q_INVOKABLE QString dateLabel(int offset) const { return QDate(2026, 12, 16).addDays(offset).toString("ddd d MMM"); }

    // The demo rider's plan, the catalogue and an open plan, as the back-end
    // shapes them: "plans" leaves the rider without a plan, "open" opens one
    // in place ("loading", "failed", "no-weeks", "on-this-plan" and
    // "on-another-plan" vary it), "start-error" refuses its start, "error"
    // refuses an action, "finished" ends the plan.
    // Today is Wednesday 16 December 2026.
    void fillTraining(const QString& state);

signals:
    // What the page's busy indicator follows.
    void busyChanged();
    void loadingChanged();
};
