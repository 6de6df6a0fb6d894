#pragma once

#include "model/activitysummary.h"
#include "model/reallifevideo.h"
#include "ride/session/ridesessionservices.h"
#include "ridudegui/ridestart/postridesummary.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace velomira::network {
class VelomiraApiClient;
}

namespace velomira::ride {
class ActivityDatabase;
}

namespace velomira::util {
class RideSaver;
}

namespace velomira::ridudegui {


// What the end-of-ride dialog reaches beyond its ride: the web service (the
// standings of a web ride, the rating of a discarded one), the activity
// database (the file the ride is saved to, the standings of a local ride) and
// the signed-in rider. Any of them may be missing; what needs it is then left out.
struct EndRunDialogServices
{
    velomira::network::VelomiraApiClient* api = nullptr;
    velomira::ride::ActivityDatabase* activityDatabase = nullptr;
    std::function<velomira::config::FullUserProfile()> userProfile;
};

// The end-of-ride dialog's back-end: the ride's figures and standing, the
// rider's rating and favourite, and the rider's answer. Closing the window
// answers continue.
class EndRunDialogBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's host makes its back-end")
    Q_PROPERTY(QString rideName READ rideName CONSTANT)
    Q_PROPERTY(QString distanceText READ distanceText CONSTANT)
    Q_PROPERTY(QString durationText READ durationText CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString savePath READ savePath CONSTANT)
    Q_PROPERTY(bool showFeedback READ showFeedback CONSTANT)
    Q_PROPERTY(bool showCoolDown READ showCoolDown CONSTANT)
    Q_PROPERTY(bool showCancel READ showCancel CONSTANT)
    Q_PROPERTY(bool canSave READ canSave CONSTANT)
    Q_PROPERTY(QString favoriteLabel READ favoriteLabel CONSTANT)
    Q_PROPERTY(int rating READ rating WRITE setRating NOTIFY ratingChanged)
    Q_PROPERTY(bool favorite READ favorite WRITE setFavorite NOTIFY favoriteChanged)
    Q_PROPERTY(velomira::ridudegui::PostRideSummary* summary READ summary CONSTANT)
    Q_PROPERTY(QString summaryNote READ summaryNote CONSTANT)
    // The summary's figures as the view lays them out (endrunfigures.h).
    Q_PROPERTY(QVariantList bigNumbers READ bigNumbers CONSTANT)
    Q_PROPERTY(QVariantList details READ details CONSTANT)
    Q_PROPERTY(QVariantList bestEfforts READ bestEfforts CONSTANT)
    // The ride for the elevation profile, which takes it as a QVariant, and
    // whether there is one to name and draw.
    Q_PROPERTY(QVariant rlv READ rlvValue CONSTANT)
    Q_PROPERTY(bool rideValid READ rideValid CONSTANT)
    Q_PROPERTY(double courseStartDistance READ courseStartDistance CONSTANT)
    Q_PROPERTY(double courseEndDistance READ courseEndDistance CONSTANT)
    Q_PROPERTY(bool hasLeaderboard READ hasLeaderboard NOTIFY leaderboardChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY leaderboardChanged)
    Q_PROPERTY(QString gapText READ gapText NOTIFY leaderboardChanged)
    Q_PROPERTY(bool isPersonalBest READ isPersonalBest NOTIFY leaderboardChanged)
    Q_PROPERTY(bool hasStandingsList READ hasStandingsList NOTIFY leaderboardChanged)
    Q_PROPERTY(QVariantList standings READ standings NOTIFY leaderboardChanged)

public:
    using Result = velomira::ride::EndRunResult;

    explicit EndRunDialogBackend(const velomira::ride::EndRunDialogArguments& arguments,
                                 EndRunDialogServices services = {}, QObject* parent = nullptr);

    QString rideName() const;
    QString distanceText() const;
    QString durationText() const;
    QString title() const;
    QString savePath() const { return m_savePath; }
    bool showFeedback() const;
    bool showCoolDown() const;
    bool showCancel() const;
    // A ride whose clock still reads 0:00 holds nothing to keep: it is not offered for saving.
    bool canSave() const;
    QString favoriteLabel() const;
    int rating() const { return m_rating; }
    void setRating(int rating);
    bool favorite() const { return m_favorite; }
    void setFavorite(bool favorite);
    PostRideSummary* summary() const { return m_summary; }
    QString summaryNote() const { return m_summaryNote; }
    QVariantList bigNumbers() const { return m_bigNumbers; }
    QVariantList details() const { return m_details; }
    QVariantList bestEfforts() const { return m_bestEfforts; }
    velomira::model::RealLifeVideo rlv() const;
    QVariant rlvValue() const { return QVariant::fromValue(rlv()); }
    bool rideValid() const { return rlv().isValid(); }
    double courseStartDistance() const { return m_courseStartDistance; }
    double courseEndDistance() const { return m_courseEndDistance; }
    bool hasLeaderboard() const { return m_hasLeaderboard; }
    QString positionText() const { return m_positionText; }
    QString gapText() const { return m_gapText; }
    bool isPersonalBest() const { return m_isPersonalBest; }
    bool hasStandingsList() const { return m_hasStandingsList; }
    QVariantList standings() const { return m_standings; }
    Result result() const { return m_result; }

    // The metadata the ride is saved with; withSession adds the training
    // plan session and the workout seconds ridden.
    velomira::model::ActivityMetaData createActivityMetaData(bool withSession) const;
    // The rider has confirmed the discard: the dialog answers discard, and a
    // rated web ride still tells the service its rating and favourite flag.
    void confirmDiscard();
    void computeLeaderboardFromList(const std::vector<velomira::model::ActivitySummary>& list);

    // Does nothing for a ride that cannot be saved (the save keys still reach it).
    Q_INVOKABLE void requestSave();
    Q_INVOKABLE void requestDiscard();
    Q_INVOKABLE void requestContinue();
    Q_INVOKABLE void requestCoolDown();

signals:
    void ratingChanged();
    void favoriteChanged();
    void shouldClose();
    // The runner asks the rider whether the ride is really to be thrown away.
    void discardConfirmRequested();
    // The runner saves the ride before the dialog answers save.
    void saveRequested();
    void leaderboardChanged();

private:
    // Under the figures: a ride the own service does not take, and what the
    // saved file holds beyond the ride part.
    static QString summaryNoteFor(const velomira::ride::EndRunDialogArguments& arguments);
    velomira::config::FullUserProfile userProfile() const;
    velomira::model::ActivitySummary summaryForRide() const;
    void requestLeaderboard();
    void saveRideMetaDataOnly();
    void finish(Result result);

    const velomira::ride::EndRunDialogArguments& m_arguments;
    EndRunDialogServices m_services;
    PostRideSummary* m_summary = nullptr;
    Result m_result = Result::CONTINUE;
    int m_rating = 0;
    bool m_favorite = false;
    bool m_wasFavorite = false;
    QString m_savePath;
    QString m_summaryNote;
    QVariantList m_bigNumbers;
    QVariantList m_details;
    QVariantList m_bestEfforts;
    double m_courseStartDistance = 0.0;
    double m_courseEndDistance = 0.0;
    bool m_hasLeaderboard = false;
    QString m_positionText;
    QString m_gapText;
    bool m_isPersonalBest = false;
    bool m_hasStandingsList = false;
    QVariantList m_standings;
};

// Asks the rider over parent whether the ride is really to be thrown away, and
// confirms the discard on the back-end when it is. Any other answer leaves the
// dialog open.
void askToDiscard(EndRunDialogBackend& backend, QWidget* parent);

// Runs the end-of-ride dialog; on save it runs the save window and answers
// save once that has closed. The save is made by a saver of makeSaver.
int runEndRunDialogQml(const velomira::ride::EndRunDialogArguments& arguments, const EndRunDialogServices& services,
                       const std::function<std::unique_ptr<velomira::util::RideSaver>()>& makeSaver, QWidget* parent);

// The ride's dialogs as windows of their own: the end of a ride through the
// end-of-ride dialog, the rest through the application's message boxes. An
// information box is shown on the next turn of the event loop, so the ride
// that asked for it goes on at once.
class WindowRideDialogs : public velomira::ride::RideDialogs
{
public:
    using SaverFactory = std::function<std::unique_ptr<velomira::util::RideSaver>()>;

    WindowRideDialogs(SaverFactory makeSaver, EndRunDialogServices services, QWidget* parent = nullptr);

    void showInformation(const QString& title, const QString& text) override;
    void askQuestion(const velomira::ride::QuestionArguments& question, velomira::ride::DialogRequest* request) override;
    void openEndRunDialog(const velomira::ride::EndRunDialogArguments& arguments,
                          velomira::ride::DialogRequest* request) override;
    QString settingsPaneLink(const QString& paneKey, const QString& text) const override;

private:
    SaverFactory m_makeSaver;
    EndRunDialogServices m_services;
    QWidget* m_parent = nullptr;
    // Boxes are shown after the ride's call returned; this outlives none of them.
    QObject m_boxContext;
};

} // namespace velomira::ridudegui
