#pragma once

// The composed main window against the fake web service, for the tests that
// walk it row by row: a rider signed in past the start-up, the terms
// accepted, the live server a closed local port, and a window composed
// afresh for each row, its controls found by their names.

#include "app/applicationstate.h"
#include "app/startupsequence.h"
#include "app/windowcomposition.h"
#include "config/credentialstore.h"
#include "config/profilesettings.h"
#include "config/usersimulationsettings.h"
#include "config/velomirasettings.h"
#include "maingui/mainwindow.h"
#include "tests/importer/webimportfixtures.h"
#include "tests/ridudegui/quickitems.h"
#include "tests/support/sensor/fakesensorhub.h"
#include "tests/support/testenvironment.h"
#include "tests/support/web/fakeridecatalogue.h"
#include "tests/support/web/fakewebservice.h"

#include <QImage>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

class ComposedWindowFixture
{
public:
    std::unique_ptr<velomira::test::TestEnvironment> m_environment;
    std::unique_ptr<velomira::test::FakeWebService> m_service;
    std::unique_ptr<velomira::test::FakeRideCatalogue> m_catalogue;
    std::unique_ptr<velomira::app::ApplicationState> m_state;
    velomira::test::FakeSensorHub m_ant;
    velomira::test::FakeSensorHub m_ble;
    velomira::maingui::MainWindow* m_window = nullptr;

    // The service listening, its catalogue empty, and the settings the
    // program reads pointed at it; false when it cannot listen.
    bool startService()
    {
        m_environment = std::make_unique<velomira::test::TestEnvironment>();
        m_service = std::make_unique<velomira::test::FakeWebService>();
        if (!m_service->listen())
            return false;
        qputenv("VELOMIRA_API_URL", m_service->rootUrl().toUtf8());
        m_catalogue = std::make_unique<velomira::test::FakeRideCatalogue>(*m_service);

        velomira::config::VelomiraSettings settings;
        settings.clear();
        fixtures::configureControlFileKey();
        QSettings().setValue(QStringLiteral("webApi/staticFileHostUrl"), m_catalogue->staticFileHostUrl());
        // Nothing may leave this machine: the live server is a closed local port.
        QSettings().setValue(QStringLiteral("live/serverUrl"), QStringLiteral("ws://127.0.0.1:9/live"));
        settings.setTermsAndConditionsAcceptedDateTime(QDateTime::currentDateTimeUtc());
        settings.setOnboardingCompleted(true);
        return true;
    }

    // The application with the profiles of these riders kept, saved in this
    // order, once its start-up is through; false when it never got ready.
    bool startApplication(const QStringList& riderEmails)
    {
        auto credentials = std::make_unique<velomira::config::MemoryCredentialStore>();
        {
            velomira::config::ProfileSettings profiles(*credentials);
            for (const QString& email : riderEmails)
                profiles.saveUserProfile(
                    velomira::config::SavedUserProfile(email, QStringLiteral("subject-") + email, QString(), QImage(),
                                                       velomira::config::UserSimulationSettings()));
        }
        m_state = std::make_unique<velomira::app::ApplicationState>(
            false,
            velomira::app::ApplicationState::Folders{m_environment->filePath(QStringLiteral("data/")),
                                                     m_environment->filePath(QStringLiteral("cache"))},
            std::move(credentials), nullptr, m_service->rootUrl() + QStringLiteral("/appcast.xml"));
        velomira::app::StartupSequence sequence(*m_state);
        QSignalSpy ready(&sequence, &velomira::app::StartupSequence::startupReady);
        sequence.start();
        return ready.wait(15000);
    }

    void compose() { m_window = velomira::app::createMainWindow(*m_state, true, {&m_ant, &m_ble}); }

    void takeDown()
    {
        delete m_window;
        m_window = nullptr;
    }

    QQuickWindow* shell() const { return qobject_cast<QQuickWindow*>(m_window->shellRoot()); }

    // "settings:<pane>", "home", "rides", or "" for the page the window opens on.
    void show(const QString& page)
    {
        QObject* root = m_window->shellRoot();
        if (page.startsWith(QLatin1String("settings:")))
            QMetaObject::invokeMethod(root, "openSettings", Q_ARG(QVariant, QVariant(page.mid(9))));
        else if (page == QLatin1String("home"))
            root->setProperty("normalPage", 3);
        else if (page == QLatin1String("rides"))
            root->setProperty("normalPage", 0);
    }

    // A named item of the shell; "outer/inner" finds inner inside outer.
    QQuickItem* shellItem(const QString& path) const
    {
        QQuickWindow* window = shell();
        QQuickItem* scope = window ? window->contentItem() : nullptr;
        for (const QString& name : path.split(u'/'))
            scope = scope ? itemNamed(scope, name) : nullptr;
        return scope;
    }

    // A control of the shell once it shows and takes presses; null when it
    // never did, and then what was found instead in *found.
    QQuickItem* standingControl(const QString& path, QString* found = nullptr) const
    {
        QQuickItem* control = nullptr;
        const auto standing = [&] {
            control = shellItem(path);
            return control && control->isVisible() && control->isEnabled();
        };
        if (QTest::qWaitFor(standing, 10000))
            return control;
        if (found)
            *found =
                path
                + (!control
                       ? QStringLiteral(" is missing")
                       : QStringLiteral(" visible %1, enabled %2").arg(control->isVisible()).arg(control->isEnabled()));
        return nullptr;
    }

    // Lets what is posted now run, the questions it asks answered.
    static void settle()
    {
        bool done = false;
        QTimer::singleShot(0, [&done] { done = true; });
        QTRY_VERIFY(done);
    }

    // A table's rows by their names, for a test function that takes its row
    // with currentRow().
    template <typename Row>
    static void addRows(const QList<Row>& rows)
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << i;
    }

    template <typename Row>
    static const Row& currentRow(const QList<Row>& rows)
    {
        QFETCH(int, row);
        return rows[row];
    }
};
