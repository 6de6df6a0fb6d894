#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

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
// rider's simulation settings, and for the installation's
// VELOMIRA_<GROUP>_SETTINGS(VELOMIRA_STORED_FIELD, VELOMIRA_STORED_FIELD), one
// for each kind of row. Each row gives a property with its getter, its setter
// (which stores only a change and announces only what changed) and its notify
// signal; the pane's QML binds to the property as to any other.
//
// Each back-end is a QML type of its own, so that its pane reads it typed
// (readonly property TrainerPaneBackend m) and the QML's checks know every
// field. A back-end names this base with its namespace
// (public velomira::ridudegui::SettingsPane): the type information records the
// base as written, and a bare name would leave the pane's type without one.
class SettingsPane : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A settings pane's back-end is one of its kinds")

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

    // What every field's setter does: a value equal to the shown one is no
    // change; otherwise it is stored, and only if the field then reads
    // differently (the store may refuse or bound it) is it announced and
    // fieldWritten() told.
    template <typename Value, typename Read, typename Write, typename Announce>
    void writeField(const char* field, const Value& value, Read read, Write write, Announce announce)
    {
        const Value before = read();
        if (value == before)
            return;
        write();
        if (read() == before)
            return;
        announce();
        fieldWritten(field);
    }
};

} // namespace velomira::ridudegui

// A row of the rider's simulation settings as a pane property. The back-end has
// simulation() and store(changed) over the signed-in rider's profile.
#define VELOMIRA_SIMULATION_FIELD(Type, getter, withName, group, key, fallback, minimum, maximum, PaneType, name,      \
                                  setter)                                                                              \
    VELOMIRA_PANE_FIELD(PaneType, name, setter, PaneType(simulation().getter()),                                       \
                        store(simulation().withName(Type(value))))

// A row of the installation's settings (config/velomirasettings.h), of either
// kind, as a pane property, read and written through the back-end's m_settings. A value the
// store refuses leaves the property as it was, unannounced.
#define VELOMIRA_STORED_FIELD(PaneType, name, setter, getter, storeSetter, ...)                                        \
    VELOMIRA_PANE_FIELD(PaneType, name, setter, PaneType(m_settings.getter()), m_settings.storeSetter(value))

// The property itself: its getter returns read, its setter runs write (which
// sees the new value as value) and then writeField() decides what to announce.
#define VELOMIRA_PANE_FIELD(PaneType, name, setter, read, write)                                                       \
    Q_PROPERTY(PaneType name READ name WRITE setter NOTIFY name##Changed)                                              \
public:                                                                                                                \
    PaneType name() const                                                                                              \
    {                                                                                                                  \
        return read;                                                                                                   \
    }                                                                                                                  \
    Q_SLOT void setter(PaneType value)                                                                                 \
    {                                                                                                                  \
        writeField(                                                                                                    \
            #name, value, [this] { return name(); }, [&] { write; }, [this] { Q_EMIT name##Changed(); });              \
    }                                                                                                                  \
    Q_SIGNAL void name##Changed();                                                                                     \
                                                                                                                       \
private:
