#pragma once

#include <QtGlobal>

namespace velomira::video {

// Which packets of a video go to the decoder while it is behind the clock.
// On a starved processor, dropping late pictures after decoding still leaves
// the decoder short of the rate, so it does less until it has caught up: a
// B-frame whose picture would come out after its time is not decoded, nor
// the rest of the B-frames up to the next reference, which may refer to it;
// behind by more, the deblocking and the frames nothing refers to go too; far
// behind, everything but key frames, until a key frame comes that is ahead
// of the clock (leaving in the middle of a group would show pictures built on
// frames never decoded); the B-frames after that key frame may refer to the
// skipped group, so they go as well. Used on the decoding thread only.
class DecodeGate
{
public:
    static constexpr qint64 kBehindUs = 50'000;
    static constexpr qint64 kFarBehindUs = 500'000;

    struct Packet
    {
        bool timed = true;  // has a presentation time
        qint64 ptsUs = 0;
        bool key = false;
    };

    // After a seek: every packet counts again from the next one.
    void reset();

    // Whether the packet is decoded. Playing means the clock runs and no
    // picture is wanted at once (after a seek every frame up to the place is
    // needed). behindUs: the clock's media time less the newest decoded
    // picture's; packetLateUs: when this packet's picture would come out, in
    // media time, less its own time (above 0: after its time).
    bool admit(const Packet& packet, bool playing, qint64 behindUs, qint64 packetLateUs);

    bool keyFramesOnly() const { return m_keyOnly; }
    bool skipDeblocking() const { return m_keyOnly || m_skipDeblocking; }
    bool skipNonReferences() const { return m_skipNonReferences; }

private:
    bool m_keyOnly = false;
    bool m_droppingBs = false;
    bool m_skipDeblocking = false;
    bool m_skipNonReferences = false;
    qint64 m_newestReferenceUs = 0;
    bool m_anyReference = false;
};

} // namespace velomira::video
