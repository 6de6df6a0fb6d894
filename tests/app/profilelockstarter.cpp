// Starts of the program as far as the profile lock, for the race test of the
// lock: each start runs as the program's own does, in a process of its own,
// and many follow one another in one of these. Commands, one a line on
// standard input:
//   take <folder> <microseconds>: after that wait, takes the folder's profile
//     as a start does and answers the outcome's number on a line;
//   drop <folder>: ends the start on that folder (its lock goes), answers "dropped".
// It answers the later starts that ask it to show itself while it waits.
#include "app/profilelock.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

using velomira::app::ProfileLock;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::map<QByteArray, std::unique_ptr<ProfileLock>> starts;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            application.quit();
            return;
        }
        pending.append(buffer, qsizetype(got));
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.size() == 3 && words[0] == "take") {
                ::usleep(words[2].toUInt());
                auto start = std::make_unique<ProfileLock>(QString::fromLocal8Bit(words[1]));
                const int outcome = int(start->acquire());
                starts[words[1]] = std::move(start);
                std::printf("%d\n", outcome);
            } else if (words.size() == 2 && words[0] == "drop") {
                starts.erase(words[1]);
                std::printf("dropped\n");
            } else {
                std::printf("unknown\n");
            }
            std::fflush(stdout);
        }
    });
    return application.exec();
}
