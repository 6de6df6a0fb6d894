#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace velomira::model {
class VideoInformation;
}


namespace velomira::video {

// Common base of the readers that open a video outside the ride screen's
// player (the decoding test). It fixes how a reader reports trouble and seeks;
// the reading itself belongs to the subclasses.
class GenericVideoReader : public QObject
{
    Q_OBJECT
public:
    // The flag is the subclass's to interpret; the base keeps it for them.
    GenericVideoReader(bool flag, QObject* parent);

    virtual bool openVideoFileInternal(const velomira::model::VideoInformation& videoInformation);

protected:
    bool flag() const { return m_flag; }

signals:
    void unableToOpenFileError(QUrl videoUrl);
    void error(QString errorMessage);
    void seekReady(qlonglong frameNumber);

private:
    bool m_flag;
};

} // namespace velomira::video
