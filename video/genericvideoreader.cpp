/*
 * Keeps the flag for subclasses; openVideoFileInternal() answers false whatever it is given and
 * emits no signal, so opening depends on an override.
 */
#include "video/genericvideoreader.h"

#include "model/videoinformation.h"

#include <QDebug>

using velomira::model::VideoInformation;

namespace velomira::video {

GenericVideoReader::GenericVideoReader(bool flag, QObject* parent) : QObject(parent), m_flag(flag)
{
    qDebug() << "GenericVideoReader: stub constructor (Phase 2a)";
}

bool GenericVideoReader::openVideoFileInternal(const VideoInformation&)
{
    return false;
}

} // namespace velomira::video
