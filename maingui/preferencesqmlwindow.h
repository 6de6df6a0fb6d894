#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWindow>

#include <functional>

namespace velomira::config {
class VelomiraSettings;
}

namespace velomira::maingui {

// The native side of the shell's Settings page: it hands itself and the panes'
// back-ends to the shell's QML, flushes the settings store when the page is left and serves the
// requests a pane cannot serve itself (folder pickers, notices, connections).
class PreferencesQmlWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates CONSTANT)

public:
    // Asks for a folder: title and start folder; empty when cancelled.
    using FolderPicker = std::function<QString(const QString& title, const QString& startFolder)>;

    PreferencesQmlWindow(velomira::config::VelomiraSettings& settings, QObject* parent = nullptr);

    void setDialogAnchor(QWindow* window) { m_dialogAnchor = window; }
    QWindow* dialogAnchor() const { return m_dialogAnchor; }
    // A settings pane's back-end, handed to the shell as its property of that
    // name; a pane with refreshAll() is refreshed with the page.
    // A pane that also has refreshDisplay() (Sensors) only announces its values
    // again then: its refreshAll() reloads the sensor hubs, which only the
    // close of a sensor dialog asks for.
    void addPane(const QString& name, QObject* backend);
    // The living pane of that name; null when there is none.
    QObject* pane(const QString& name) const;
    // The shell window's initial properties: each living pane under its name,
    // and this host as settingsHost.
    QVariantMap shellProperties();

    bool canCheckForUpdates() const { return true; }
    void setUpdateChecker(std::function<void()> check) { m_checkForUpdates = std::move(check); }
    void setFolderPicker(FolderPicker picker) { m_pickFolder = std::move(picker); }

    void refreshAllPanes(bool reloadSensors);
    Q_INVOKABLE void refreshPanes() { refreshAllPanes(false); }
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void flushSettings();

    // Whether a file can be made in the folder. The test writes a temporary
    // file of its own, so a file the rider already has there is never touched.
    static bool isWritableFolder(const QString& folder);

    // Asks for a folder; empty when the rider cancels.
    QString chooseFolder(const QString& title, const QString& startFolder);

    // Asks for a folder the rides can be written to, again after each folder
    // that cannot be written; empty when the rider cancels.
    QString chooseWritableFolder(const QString& title, const QString& startFolder);

    // The start folder of a picker: the given folder while it exists, else home.
    static QString startFolderFor(const QString& folder);

    // Waits for the outcome of one authorization of an upload service: the
    // first of its authorizationFailed(QString) or authorizationSucceeded()
    // is reported, later token renewals are not. A new request of the same
    // client replaces what an earlier one left waiting.
    template <typename Client>
    void reportAuthorizationOnce(Client* client, std::function<void(const QString& error)> failed,
                                 std::function<void()> succeeded)
    {
        disarmAuthorization(client);
        m_authorizationWatches[client] = {
            connect(client, &Client::authorizationFailed, this,
                    [this, client, failed](const QString& error) {
                        disarmAuthorization(client);
                        failed(error);
                    }),
            connect(client, &Client::authorizationSucceeded, this,
                    [this, client, succeeded] {
                        disarmAuthorization(client);
                        succeeded();
                    }),
            // An attempt the client dropped by itself has nothing left to report.
            connect(client, &Client::authorizationAbandoned, this, [this, client] { disarmAuthorization(client); }),
            connect(client, &QObject::destroyed, this, [this, client] { disarmAuthorization(client); }),
        };
    }

private:
    void disarmAuthorization(QObject* client);

    velomira::config::VelomiraSettings& m_settings;
    QPointer<QWindow> m_dialogAnchor;
    std::function<void()> m_checkForUpdates;
    FolderPicker m_pickFolder;
    QHash<QObject*, QList<QMetaObject::Connection>> m_authorizationWatches;
    QList<std::pair<QString, QPointer<QObject>>> m_panes;
};

} // namespace velomira::maingui
