import QtQuick

// An opacity that fades to `target` over `duration` milliseconds, stepped
// with the film's pictures (`pace`, whose pictureDelivered comes with each
// one) so that a fade over a playing film is drawn in the frames the film
// asks for anyway, not in frames of its own at the screen's rate. Without
// pictures (no film, a rider standing still) it steps on its own clock.
QtObject {
    id: fade

    property real target: 0
    property int duration: 500
    // The film's pictures, or null for a fade of the screen's own pace.
    property QtObject pace: null
    // How long a fade with a film waits for a picture before it steps on its own.
    property int idleStep: 60
    // The opacity now; it starts at the first target, without a fade.
    readonly property real value: _value

    property real _value: 0
    property real _from: 0
    property double _startedAt: 0
    readonly property bool _fading: _value !== target
    Component.onCompleted: {
        _value = target
        _from = target
    }

    onTargetChanged: {
        _from = _value
        _startedAt = Date.now()
        // Read here, not through _fading: its binding may not have seen the new target yet.
        if (_value !== target)
            _clock.restart()
    }

    function _step() {
        const done = duration > 0 ? Math.min(1, (Date.now() - _startedAt) / duration) : 1
        _value = done >= 1 ? target : _from + (target - _from) * done
        if (_value === target)
            _clock.stop()
    }

    // With a film, a step comes with each picture, and the clock only steps
    // where no picture came for a while; without one, the clock keeps the
    // screen's pace.
    readonly property Timer _clock: Timer {
        interval: fade.pace ? fade.idleStep : 16
        repeat: true
        onTriggered: fade._step()
    }
    readonly property Connections _pictures: Connections {
        target: fade.pace
        enabled: fade._fading
        ignoreUnknownSignals: true
        function onPictureDelivered() {
            fade._step()
            if (fade._value !== fade.target)
                fade._clock.restart()
        }
    }
}
