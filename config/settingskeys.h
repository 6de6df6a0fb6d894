#pragma once

#include <QString>

namespace velomira::config {

// Names chosen by riders or services (e-mail addresses, ride, course and
// sensor-group names) become group and key names of the settings store. A "/"
// or "\" in such a name would route the key into another group, so these
// characters, and "%" to keep the form reversible, are percent-escaped.
// A name without them is stored unchanged.
QString escapeKeyComponent(const QString& name);

// Undoes escapeKeyComponent; other "%" sequences are left as they are, so
// names stored unescaped by earlier versions read back unchanged. "%5F" (an
// underscore) is decoded too: course keys escape one to stay apart from the
// "_end" keys.
QString unescapeKeyComponent(const QString& key);

} // namespace velomira::config
