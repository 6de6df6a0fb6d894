/*
 * Stands in for the dialogs and savers of a ride with objects a test can inspect and drive.
 * Questions and end-of-run dialogs are logged in public lists and their requests queued, so
 * nothing is answered until the test calls answer(). Information messages are only logged. The
 * factory remembers the savers it hands out, and through them a test reads the saved activities
 * and fires the saver signals by hand.
 */
#pragma once

// The host's side of a ride for tests: dialogs that wait until the test
// answers them, and savers that only keep what they were given.

#include "ride/session/ridesessionservices.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <algorithm>

using velomira::model::ActivityFile;
using velomira::model::RideStartModel;

namespace velomira::test {

class FakeRideDialogs : public velomira::ride::RideDialogs
{
public:
    // Title and text are joined with a bar, so a test compares one string such as "Title|Text".
    void showInformation(const QString& title, const QString& text) override { information << title + "|" + text; }
    void askQuestion(const velomira::ride::QuestionArguments& question, velomira::ride::DialogRequest* request) override
    {
        questions << question;
        open(request);
    }
    void openEndRunDialog(const velomira::ride::EndRunDialogArguments& arguments,
                          velomira::ride::DialogRequest* request) override
    {
        endRunDialogs << arguments;
        open(request);
    }
    QString settingsPaneLink(const QString& paneKey, const QString& text) const override
    {
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(paneKey, text);
    }

    // Answers the oldest dialog still open and still wanted; false when there is none.
    bool answer(int value)
    {
        while (!m_open.isEmpty()) {
            // The request leaves the queue before it is answered, so a dialog opened in response
            // simply joins the end. A request destroyed in the meantime reads as null here and is
            // skipped.
            const QPointer<velomira::ride::DialogRequest> request = m_open.takeFirst();
            if (request) {
                request->answer(value);
                return true;
            }
        }
        return false;
    }
    int openCount() const
    {
        // Destroyed requests may still sit in the queue until answer() reaches them, so they are
        // left out of the count.
        return int(std::count_if(m_open.cbegin(), m_open.cend(), [](const auto& request) { return !request.isNull(); }));
    }

    QStringList information;
    QList<velomira::ride::QuestionArguments> questions;
    QList<velomira::ride::EndRunDialogArguments> endRunDialogs;

private:
    void open(velomira::ride::DialogRequest* request) { m_open << request; }

    QList<QPointer<velomira::ride::DialogRequest>> m_open;
};

class FakeSaver : public velomira::ride::RideSaverInterface
{
public:
    using RideSaverInterface::RideSaverInterface;
    void saveRide(const ActivityFile& activity, const RideStartModel&, const velomira::model::ActivityMetaData&) override
    {
        saved.append(activity);
    }
    // Saving emits nothing by itself; a test picks when, and in which order, commit() and finish()
    // are signalled.
    void commit() { emit localFileCommitted(); }
    void finish() { emit finished(); }
    QList<ActivityFile> saved;
};

class FakeSaverFactory : public velomira::ride::RideSaverFactory
{
public:
    velomira::ride::RideSaverInterface* createActivitySaver() override
    {
        // Created without a parent and never deleted by the factory. The list holds plain
        // pointers, which do not notice when a saver is deleted elsewhere.
        auto* saver = new FakeSaver;
        savers.append(saver);
        return saver;
    }
    velomira::model::ActivityMetaData createActivityMetaData(const velomira::ride::EndRunDialogArguments&) override
    {
        return {};
    }
    QList<FakeSaver*> savers;
};

} // namespace velomira::test
