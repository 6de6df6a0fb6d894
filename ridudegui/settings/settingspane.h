#pragma once

#include <QObject>

namespace velomira::network {
class VelomiraAccountHandler;
}

namespace velomira::ridudegui {

// What every settings pane back-end shares: one refresh that announces each of
// its properties again by its own notify signal, so that the pane shows what
// the store holds after something else wrote it (the first-run wizard, another
// window, a sign-in).
//
// A setting declared in config/ becomes a pane property with one line in the
// back-end's class: VELOMIRA_<GROUP>_SETTINGS(VELOMIRA_SIMULATION_FIELD) for the
// rider's simulation settings, VELOMIRA_<GROUP>_SETTINGS(VELOMIRA_STORED_FIELD)
// for the installation's. Each row gives a property with its getter, its setter
// (which stores only a change and announces only what changed) and its notify
// signal; the pane's QML binds to the property as to any other.
class SettingsPane : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public slots:
    // Announces every property once; a pane with more to do first does it and then calls this.
    virtual void refreshAll();

protected:
    // The rider's settings change with the rider, so a pane that shows them announces them at each sign-in.
    void refreshOnSignIn(const velomira::network::VelomiraAccountHandler& accountHandler);
    // Called after the rider changed the field of that name from the pane, for what else the change needs.
    virtual void fieldWritten(const char* field) { Q_UNUSED(field) }
};

} // namespace velomira::ridudegui

// A row of the rider's simulation settings as a pane property. The back-end has
// simulation() and store(changed) over the signed-in rider's profile.
#define VELOMIRA_SIMULATION_FIELD(Type, getter, withName, group, key, fallback, minimum, maximum, PaneType, name,      \
                                  setter)                                                                              \
    Q_PROPERTY(PaneType name READ name WRITE setter NOTIFY name##Changed)                                              \
public:                                                                                                                \
    PaneType name() const                                                                                              \
    {                                                                                                                  \
        return PaneType(simulation().getter());                                                                        \
    }                                                                                                                  \
    Q_SLOT void setter(PaneType value)                                                                                 \
    {                                                                                                                  \
        const PaneType before = name();                                                                                \
        if (value == before)                                                                                           \
            return;                                                                                                    \
        store(simulation().withName(Type(value)));                                                                     \
        if (name() == before)                                                                                          \
            return;                                                                                                    \
        Q_EMIT name##Changed();                                                                                        \
        fieldWritten(#name);                                                                                           \
    }                                                                                                                  \
    Q_SIGNAL void name##Changed();                                                                                     \
                                                                                                                       \
private:

// A row of the installation's settings (config/velomirasettings.h) as a pane
// property, read and written through the back-end's m_settings. A value the
// store refuses leaves the property as it was, unannounced.
#define VELOMIRA_STORED_FIELD(PaneType, name, setter, getter, storeSetter)                                             \
    Q_PROPERTY(PaneType name READ name WRITE setter NOTIFY name##Changed)                                              \
public:                                                                                                                \
    PaneType name() const                                                                                              \
    {                                                                                                                  \
        return PaneType(m_settings.getter());                                                                          \
    }                                                                                                                  \
    Q_SLOT void setter(PaneType value)                                                                                 \
    {                                                                                                                  \
        const PaneType before = name();                                                                                \
        if (value == before)                                                                                           \
            return;                                                                                                    \
        m_settings.storeSetter(value);                                                                                 \
        if (name() == before)                                                                                          \
            return;                                                                                                    \
        Q_EMIT name##Changed();                                                                                        \
        fieldWritten(#name);                                                                                           \
    }                                                                                                                  \
    Q_SIGNAL void name##Changed();                                                                                     \
                                                                                                                       \
private:
