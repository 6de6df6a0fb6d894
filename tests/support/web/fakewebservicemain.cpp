// The fake web service as a program of its own: serves a folder of canned
// answers on 127.0.0.1 and prints the port it listens on, then runs until
// it is stopped. Usage: fakewebservice <answers folder> [--tls <folder for the test CA>]
#include "tests/support/web/fakewebservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream err(stderr);
    if (arguments.size() < 2 || !QDir(arguments.at(1)).exists()) {
        err << "usage: fakewebservice <answers folder> [--tls <folder for the test CA>]\n";
        return 2;
    }
    std::optional<velomira::test::FakeTlsIdentity> tls;
    const qsizetype tlsAt = arguments.indexOf(QStringLiteral("--tls"));
    if (tlsAt > 0) {
        tls = velomira::test::FakeTlsIdentity::create(arguments.value(tlsAt + 1, QDir::tempPath()));
        if (!tls) {
            err << "could not make a TLS identity (is openssl installed?)\n";
            return 1;
        }
    }
    velomira::test::FakeWebService service(arguments.at(1));
    if (!service.listen(tls)) {
        err << "could not listen on 127.0.0.1\n";
        return 1;
    }
    QTextStream out(stdout);
    out << service.server().port() << Qt::endl;
    if (tls)
        out << tls->caCertificatePath << Qt::endl;
    return app.exec();
}
