#pragma once

#include "ride/session/ridesessionservices.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace velomira::util {
class RideSaver;
}

namespace velomira::ridudegui {

class PostRideSummary;

// The end-of-ride dialog's back-end: the ride's headline figures and the
// rider's answer. Closing the window answers continue.
class EndRunDialogBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString rideName READ rideName CONSTANT)
    Q_PROPERTY(QString distanceText READ distanceText CONSTANT)
    Q_PROPERTY(QString durationText READ durationText CONSTANT)
    Q_PROPERTY(bool canSkipToCoolDown READ canSkipToCoolDown CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool showCancel READ showCancel CONSTANT)
    Q_PROPERTY(QObject* summary READ summaryObject CONSTANT)

public:
    using Result = velomira::ride::EndRunResult;

    explicit EndRunDialogBackend(const velomira::ride::EndRunDialogArguments& arguments, QObject* parent = nullptr);

    QString rideName() const;
    QString distanceText() const;
    QString durationText() const;
    bool canSkipToCoolDown() const;
    QString title() const;
    bool showCancel() const;
    PostRideSummary* summary() const { return m_summary; }
    QObject* summaryObject() const;
    Result result() const { return m_result; }

    Q_INVOKABLE void save();
    Q_INVOKABLE void discard();
    Q_INVOKABLE void continueRide();
    Q_INVOKABLE void skipToCoolDown();

signals:
    // The runner saves the ride before the dialog answers save.
    void saveRequested();
    void shouldClose();

private:
    void finish(Result result);

    const velomira::ride::EndRunDialogArguments& m_arguments;
    PostRideSummary* m_summary = nullptr;
    Result m_result = Result::CONTINUE;
};

// Runs the end-of-ride dialog; on save it runs the save window and answers
// save once that has closed. The save is made by a saver of makeSaver.
int runEndRunDialogQml(const velomira::ride::EndRunDialogArguments& arguments,
                       const std::function<std::unique_ptr<velomira::util::RideSaver>()>& makeSaver,
                       const std::function<velomira::model::ActivityMetaData()>& makeMetaData, QWidget* parent);

// The ride's dialogs as windows of their own: the end of a ride through the
// end-of-ride dialog, the rest through the application's message boxes.
class WindowRideDialogs : public velomira::ride::RideDialogs
{
public:
    using SaverFactory = std::function<std::unique_ptr<velomira::util::RideSaver>()>;
    using MetaDataFactory = std::function<velomira::model::ActivityMetaData(const velomira::ride::EndRunDialogArguments&)>;

    WindowRideDialogs(SaverFactory makeSaver, MetaDataFactory makeMetaData, QWidget* parent = nullptr);

    void showInformation(const QString& title, const QString& text) override;
    void askQuestion(const velomira::ride::QuestionArguments& question, velomira::ride::DialogRequest* request) override;
    void openEndRunDialog(const velomira::ride::EndRunDialogArguments& arguments,
                          velomira::ride::DialogRequest* request) override;
    QString settingsPaneLink(const QString& paneKey, const QString& text) const override;

private:
    SaverFactory m_makeSaver;
    MetaDataFactory m_makeMetaData;
    QWidget* m_parent = nullptr;
};

} // namespace velomira::ridudegui
