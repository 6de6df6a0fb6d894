/*
 * Stores figures pushed in from outside and announces them through change signals, so that bound
 * QML follows. The codec, server name and saturation setters emit on each call, while those
 * stamped out by the macro stay silent when the value is unchanged.
 */
#include "ridudegui/hud/debugitemobject.h"

namespace velomira::ridudegui {

void DebugItemObject::setCodec(QString codec)
{
    m_codec = codec;
    emit codecChanged();
}

void DebugItemObject::setServerName(QString serverName)
{
    m_serverName = serverName;
    emit serverNameChanged();
}

// Emits even for an equal value, so a handler that writes the same property back would recurse.
void DebugItemObject::setSaturation(double saturation)
{
    m_saturation = saturation;
    emit saturationChanged(saturation);
}

// The comparison comes before the store: with 30 held, a call with 30 returns without a signal,
// while 31 is stored before its signal goes out, so a handler that calls the getter reads 31.
#define VELOMIRA_CHANGED_SETTER(Setter, member, signal, Type)                                                          \
    void DebugItemObject::Setter(Type value)                                                                           \
    {                                                                                                                  \
        if (value == member)                                                                                           \
            return;                                                                                                    \
        member = value;                                                                                                \
        emit signal(value);                                                                                            \
    }
VELOMIRA_CHANGED_SETTER(setDownloadBuffer, m_downloadBuffer, downloadBufferChanged, int)
VELOMIRA_CHANGED_SETTER(setFrameBuffer, m_frameBuffer, frameBufferChanged, int)
VELOMIRA_CHANGED_SETTER(setFrameRate, m_frameRate, frameRateChanged, int)
VELOMIRA_CHANGED_SETTER(setPlayingKbps, m_playingKbps, playingKbpsChanged, int)
VELOMIRA_CHANGED_SETTER(setDownloadKbps, m_downloadKbps, downloadKbpsChanged, int)
VELOMIRA_CHANGED_SETTER(setRoadSurface, m_roadSurface, roadSurfaceChanged, QString)
#undef VELOMIRA_CHANGED_SETTER

} // namespace velomira::ridudegui
