#include "video/decodegate.h"

namespace velomira::video {

void DecodeGate::reset()
{
    m_keyOnly = false;
    m_droppingBs = false;
    m_skipDeblocking = false;
    m_skipNonReferences = false;
    m_anyReference = false;
    m_newestReferenceUs = 0;
}

bool DecodeGate::admit(const Packet& packet, bool playing, qint64 behindUs, qint64 packetLateUs)
{
    // In decode order a reference (I or P) is newer than every picture
    // before it; a B-frame is older than the reference sent before it.
    const bool reference = !packet.timed || !m_anyReference || packet.ptsUs > m_newestReferenceUs;
    if (reference && packet.timed) {
        m_newestReferenceUs = packet.ptsUs;
        m_anyReference = true;
    }
    if (!playing) {
        m_keyOnly = m_droppingBs = m_skipDeblocking = m_skipNonReferences = false;
        return true;
    }
    const bool late = packet.timed && packetLateUs > 0;
    if (reference)
        m_droppingBs = false;
    if (m_keyOnly) {
        if (!packet.key)
            return false;
        if (packet.timed && !late) {
            m_keyOnly = false;
            m_droppingBs = true;
        }
    } else if (behindUs > kFarBehindUs || (reference && packet.timed && packetLateUs > kFarBehindUs)) {
        m_keyOnly = true;
        if (!packet.key)
            return false;
    }
    if (!reference) {
        m_droppingBs = m_droppingBs || late;
        if (m_droppingBs)
            return false;
    }
    if (behindUs > kBehindUs)
        m_skipDeblocking = true;
    else if (behindUs < 0)
        m_skipDeblocking = false;
    m_skipNonReferences = behindUs > kBehindUs;
    return true;
}

} // namespace velomira::video
