#pragma once

#include <QString>

class QCoreApplication;

namespace velomira::i18n {

// Loads and installs the translations of `language` (a code such as "en"):
// the program's own, "velomira_<language>" in the resource folder ":/i18n",
// and Qt's, "qt_<language>" or else "qtbase_<language>" in Qt's translations
// folder. Each is installed only when it loaded; without the program's, the
// screens keep their English source texts. The translators are the
// application's children, made on the first call and reused after it.
// Returns whether the program's own translation loaded.
bool installTranslations(QCoreApplication& app, const QString& language);

} // namespace velomira::i18n
