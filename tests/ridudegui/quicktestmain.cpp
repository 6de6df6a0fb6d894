// Runs the tst_*.qml files of one folder against the module "velomira", with
// the application's fonts and the Fusion style, as the program runs them.
#include "ridudegui/qmlmodule.h"
#include "util/desktop/displayhelpers.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest/quicktest.h>

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        velomira::util::registerFonts();
    }
    void qmlEngineAvailable(QQmlEngine* engine) { velomira::ridudegui::prepareQmlEngine(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(velomira_qml, Setup)

#include "quicktestmain.moc"
