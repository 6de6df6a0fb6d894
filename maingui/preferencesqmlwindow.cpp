/*
 * Keeps the named back-ends of the settings panes, hands them to QML as properties and refreshes
 * them on request. Panes are held through guarded pointers, so one that was destroyed is skipped
 * rather than touched; addPane() has to run before shellProperties() for a pane to be in the map.
 * It also runs the folder pickers and tracks, per client, the signal connections that wait for an
 * authorization outcome.
 */
#include "maingui/preferencesqmlwindow.h"

#include "config/velomirasettings.h"
#include "ridudegui/controls/messagebox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace velomira::maingui {


PreferencesQmlWindow::PreferencesQmlWindow(velomira::config::VelomiraSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_pickFolder([](const QString& title, const QString& start) {
        // The default picker is Qt's directory dialog; setFolderPicker() can put another function
        // in its place.
        return QFileDialog::getExistingDirectory(nullptr, title, start, QFileDialog::ShowDirsOnly);
    })
{
}

void PreferencesQmlWindow::addPane(const QString& name, QObject* backend)
{
    m_panes.append({name, backend});
}

QObject* PreferencesQmlWindow::pane(const QString& name) const
{
    // The first living entry wins when a name was added twice; a dead one is passed over and the
    // search goes on.
    for (const auto& [paneName, backend] : m_panes) {
        if (paneName == name && backend)
            return backend.data();
    }
    return nullptr;
}

QVariantMap PreferencesQmlWindow::shellProperties()
{
    QVariantMap properties;
    for (const auto& [name, backend] : m_panes) {
        if (backend)
            properties.insert(name, QVariant::fromValue<QObject*>(backend.data()));
    }
    // Inserted last, so this object takes the key even if a pane was added under the same name.
    properties.insert(QStringLiteral("settingsHost"), QVariant::fromValue<QObject*>(this));
    return properties;
}

void PreferencesQmlWindow::refreshAllPanes(bool reloadSensors)
{
    for (const auto& [name, backend] : m_panes) {
        if (!backend)
            continue;
        const QMetaObject* type = backend->metaObject();
        // Methods are looked up by signature at run time, so panes need no common base class, but
        // the methods must be slots or invokable. With reloadSensors false, a pane offering both
        // gets refreshDisplay(); with true it gets refreshAll().
        if (!reloadSensors && type->indexOfMethod("refreshDisplay()") >= 0)
            QMetaObject::invokeMethod(backend, "refreshDisplay");
        else if (type->indexOfMethod("refreshAll()") >= 0)
            QMetaObject::invokeMethod(backend, "refreshAll");
    }
}

void PreferencesQmlWindow::checkForUpdates()
{
    if (m_checkForUpdates)
        m_checkForUpdates();
}

void PreferencesQmlWindow::flushSettings() { m_settings.sync(); }

bool PreferencesQmlWindow::isWritableFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Qt replaces the trailing X's with characters that make the name unique, and the probe's
    // destructor removes the file again.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("velomira-write-test-XXXXXX")));
    return probe.open();
}

QString PreferencesQmlWindow::startFolderFor(const QString& folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
    return homes.isEmpty() ? QString() : homes.first();
}

QString PreferencesQmlWindow::chooseFolder(const QString& title, const QString& startFolder)
{
    return m_pickFolder ? m_pickFolder(title, startFolder) : QString();
}

QString PreferencesQmlWindow::chooseWritableFolder(const QString& title, const QString& startFolder)
{
    for (;;) {
        const QString folder = chooseFolder(title, startFolder);
        // Cancelling gives an empty string, which ends the loop, as does an empty picker function;
        // testing only for writability would ask forever.
        if (folder.isEmpty() || isWritableFolder(folder))
            return folder;
        velomira::ui::warning(nullptr, tr("Unable to write in folder"),
                              tr("Unable to write in folder %1, please choose another folder or adjust permissions.")
                                  .arg(QDir::toNativeSeparators(folder).toHtmlEscaped()),
                              velomira::ui::Ok);
    }
}

// Callable for a client without a watch, where it does nothing. The outcome handlers call it
// before their callbacks, so a callback may start a new request without losing its fresh
// connections.
void PreferencesQmlWindow::disarmAuthorization(QObject* client)
{
    const auto found = m_authorizationWatches.find(client);
    if (found == m_authorizationWatches.end())
        return;
    for (const QMetaObject::Connection& connection : found.value())
        QObject::disconnect(connection);
    m_authorizationWatches.erase(found);
}

} // namespace velomira::maingui
