#pragma once

#include <QString>
#include <QUrl>

namespace velomira::video {

// File names for the picture caches, made from outside input (a picture
// address, a ride name) so that they can never leave their folder.

// The address's file name when it is plain (letters, digits, '.', '_', '-',
// not starting with a dot) and ends in a picture suffix; otherwise a hash of
// the whole address with the address's picture suffix, or ".jpg".
QString cacheFileNameForUrl(const QUrl& url);

// A piece of a file name: every character other than a letter, a digit, ' ',
// '.', '_' or '-' becomes '_'; a leading dot too.
QString safeFileNamePart(const QString& text);

} // namespace velomira::video
