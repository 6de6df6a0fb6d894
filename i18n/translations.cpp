/*
 * Loads the application's and Qt's own translations for a language into two translators owned by
 * the application object. Each is found again by its object name, so a later call switches the
 * language instead of stacking another translator. Only the application's own file decides the
 * result.
 */
#include "i18n/translations.h"

#include "util/logging.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velomira::i18n {

namespace {

QTranslator* translatorNamed(QCoreApplication& app, const QString& name)
{
    // The object name is the lookup key, so it must stay the same between calls.
    if (auto* existing = app.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return existing;
    auto* made = new QTranslator(&app);
    made->setObjectName(name);
    return made;
}

} // namespace

bool installTranslations(QCoreApplication& app, const QString& language)
{
    QTranslator* own = translatorNamed(app, QStringLiteral("velomiraTranslator"));
    // Taken out before loading, so a language without a file falls back to the source strings
    // instead of keeping the previous language.
    QCoreApplication::removeTranslator(own);
    const QString ownFile = QStringLiteral("velomira_") + language;
    const bool ownLoaded = own->load(ownFile, QStringLiteral(":/i18n"));
    if (ownLoaded) {
        QCoreApplication::installTranslator(own);
        qCDebug(lcUtil).noquote() << "i18n: loaded" << ownFile + QStringLiteral(".qm");
    } else {
        qCDebug(lcUtil).noquote() << "i18n: no" << ownFile + QStringLiteral(".qm")
                                  << "available -- source strings (English)";
    }

    QTranslator* qt = translatorNamed(app, QStringLiteral("qtTranslator"));
    QCoreApplication::removeTranslator(qt);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QString qtFile = QStringLiteral("qt_") + language;
    const QString baseFile = QStringLiteral("qtbase_") + language;
    QString loadedFile;
    // The combined Qt file is tried first, the one for the base module only if that fails.
    if (qt->load(qtFile, folder))
        loadedFile = qtFile;
    else if (qt->load(baseFile, folder))
        loadedFile = baseFile;
    if (!loadedFile.isEmpty()) {
        QCoreApplication::installTranslator(qt);
        qCDebug(lcUtil).noquote() << "i18n: loaded" << loadedFile + QStringLiteral(".qm from") << folder;
    } else {
        qCDebug(lcUtil).noquote() << "i18n: no" << qtFile + QStringLiteral(".qm or")
                                  << baseFile + QStringLiteral(".qm in") << folder
                                  << "-- Qt built-in dialogs in English";
    }
    return ownLoaded;
}

} // namespace velomira::i18n
