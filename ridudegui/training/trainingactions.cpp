#include "ridudegui/training/trainingactions.h"

#include "network/jsonreplies.h"
#include "network/velomiraapiclient.h"
#include "ridudegui/controls/messagebox.h"
#include "ridudegui/training/trainingcommon.h"
#include "util/logging.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

namespace velomira::ridudegui {

using namespace trainingcommon;

namespace {

const QString kActionStartPath = QStringLiteral("/api/user/training/start");
const QString kActionSkipPath = QStringLiteral("/api/user/training/sessions/%1/skip");
const QString kActionOutdoorsPath = QStringLiteral("/api/user/training/sessions/%1/outdoors");
const QString kActionUnskipPath = QStringLiteral("/api/user/training/sessions/%1/unskip");
const QString kActionSettingsPath = QStringLiteral("/api/user/training/settings");
const QString kActionStopPath = QStringLiteral("/api/user/training/stop");

QJsonArray dayArray(const QVariantList& days)
{
    QJsonArray array;
    for (const QVariant& day : days)
        array.append(day.toInt());
    return array;
}

QString missedPolicyOf(const QString& policy)
{
    return policy == QLatin1String("keep") ? QStringLiteral("keep") : QStringLiteral("skip");
}

} // namespace

TrainingActions::TrainingActions(network::VelomiraApiClient& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{
}

QString TrainingActions::message(int statusCode)
{
    switch (statusCode) {
    case 400:
        return trainingText("That didn't work -- check your choices and try again.");
    case 404:
        return trainingText("That session can't be changed any more.");
    case 409:
        return trainingText("You're already on a plan -- see My plan.");
    default:
        return trainingText("Couldn't reach Velomira -- please try again.");
    }
}

void TrainingActions::clearError()
{
    if (m_error.isEmpty())
        return;
    m_error.clear();
    emit stateChanged();
}

void TrainingActions::send(network::JsonReply* reply, const QString& name)
{
    m_reply = reply;
    m_error.clear();
    connect(reply, &network::NetworkReply::finished, this, [this, reply, name] { onFinished(reply, name); });
    connect(reply, &network::NetworkReply::abandoned, this, [this, reply] {
        reply->deleteLater();
        m_reply = nullptr;
        m_error = message(0);
        emit stateChanged();
    });
    emit stateChanged();
}

void TrainingActions::onFinished(network::JsonReply* reply, const QString& name)
{
    reply->deleteLater();
    m_reply = nullptr;
    const int status = reply->statusCode();
    if (reply->reply() && reply->reply()->error() == QNetworkReply::NoError && reply->statusOk()) {
        qCInfo(lcNet).noquote() << "Training:" << name << "OK";
        emit succeeded(name);
        return;
    }
    qCWarning(lcNet).noquote() << "Training:" << name << "failed --" << status;
    m_error = message(status);
    if (status == 404 || status == 409)
        emit outdated();
    else
        emit stateChanged();
}

void TrainingActions::start(const QVariantMap& plan, const QString& startDate, const QVariantList& days,
                            const QString& policy)
{
    if (busy() || plan.isEmpty())
        return;
    if (!plan.value(QStringLiteral("startable"), true).toBool()) {
        m_error = plan.value(QStringLiteral("startBlockedText")).toString();
        emit stateChanged();
        return;
    }
    const int needed = plan.value(QStringLiteral("ridesPerWeek")).toInt();
    if (days.size() < needed) {
        m_error = counted("Pick at least %n training day(s) -- the busiest week has %n ride(s).", needed);
        emit stateChanged();
        return;
    }
    const QJsonObject body{{QStringLiteral("planID"), plan.value(QStringLiteral("planID")).toInt()},
                           {QStringLiteral("startDate"), startDate},
                           {QStringLiteral("trainingDays"), dayArray(days)},
                           {QStringLiteral("missedPolicy"), missedPolicyOf(policy)},
                           {QStringLiteral("today"), todayIso()}};
    QNetworkRequest request = m_api.createRequest(kActionStartPath);
    send(new network::JsonReply(m_api.postJsonRequest(request, QJsonDocument(body), kRequestTimeout)),
         QStringLiteral("start"));
}

void TrainingActions::saveSettings(const QVariantMap& myPlan, const QString& policy, const QVariantList& days)
{
    if (busy() || myPlan.isEmpty())
        return;
    const int needed = myPlan.value(QStringLiteral("minDays")).toInt();
    if (days.size() < needed) {
        m_error = counted("Pick at least %n training day(s) -- a week ahead has %n ride(s).", needed);
        emit stateChanged();
        return;
    }
    const QJsonObject body{{QStringLiteral("missedPolicy"), missedPolicyOf(policy)},
                           {QStringLiteral("trainingDays"), dayArray(days)},
                           {QStringLiteral("today"), todayIso()}};
    QNetworkRequest request = m_api.createRequest(kActionSettingsPath);
    send(new network::JsonReply(m_api.putJsonRequest(request, QJsonDocument(body), kRequestTimeout)),
         QStringLiteral("settings"));
}

void TrainingActions::sendSessionAction(int userSessionId, const QString& name)
{
    const QString& path = name == QLatin1String("skip")     ? kActionSkipPath
                          : name == QLatin1String("unskip") ? kActionUnskipPath
                                                            : kActionOutdoorsPath;
    QNetworkRequest request = m_api.createRequest(path.arg(userSessionId) + todayQuery());
    send(new network::JsonReply(m_api.postJsonRequest(request, QJsonDocument(QJsonObject()), kRequestTimeout)), name);
}

void TrainingActions::skip(int userSessionId)
{
    if (!busy() && userSessionId > 0)
        sendSessionAction(userSessionId, QStringLiteral("skip"));
}

void TrainingActions::unskip(int userSessionId)
{
    if (!busy() && userSessionId > 0)
        sendSessionAction(userSessionId, QStringLiteral("unskip"));
}

void TrainingActions::stop()
{
    if (busy())
        return;
    QNetworkRequest request = m_api.createRequest(kActionStopPath);
    send(new network::JsonReply(m_api.postJsonRequest(request, QJsonDocument(QJsonObject()), kRequestTimeout)),
         QStringLiteral("stop"));
}

void TrainingActions::completeOutdoors(int userSessionId, const QString& workoutName)
{
    if (busy() || userSessionId <= 0 || m_outdoorsAsked)
        return;
    // The question runs a nested event loop; from inside a QML call that would
    // let the calling item be destroyed under it, so it is asked on the next
    // turn.
    m_outdoorsAsked = true;
    QTimer::singleShot(0, this, [this, userSessionId, workoutName] {
        m_outdoorsAsked = false;
        askOutdoors(userSessionId, workoutName);
    });
}

void TrainingActions::askOutdoors(int userSessionId, const QString& workoutName)
{
    if (busy())
        return;
    const QString shown = workoutName.isEmpty() ? trainingText("this workout") : workoutName.toHtmlEscaped();
    const int answer = ui::showMessageCustom(ui::Question, nullptr, trainingText("Done outdoors?"),
                                             trainingText("Mark <b>%1</b> as done?").arg(shown),
                                             {{trainingText("Mark as done"), 1}, {trainingText("Cancel"), 0}}, 1, 0,
                                             trainingText("Use this only if you rode the workout away from Velomira. "
                                                          "It counts as completed and can't be "
                                                          "undone."));
    if (answer != 1 || busy())
        return;
    sendSessionAction(userSessionId, QStringLiteral("outdoors"));
}

} // namespace velomira::ridudegui
