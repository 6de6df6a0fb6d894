#pragma once

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QString>

namespace velomira::util {

// Keeps the logs of the last five runs: the live file of a family becomes the
// gzip generation 1 and older generations move up; generation 6 goes.
// Called at start-up before the new log file is opened.
class LogFileRotater : public QObject
{
    Q_OBJECT

public:
    explicit LogFileRotater(QObject* parent = nullptr);

    static constexpr int kGenerations = 5;
    static constexpr qint64 kMaxCompressedSize = 209715200; // 200 MiB

public slots:
    void rotateLogFile(const QString& prefix, const QString& extension = QStringLiteral(".log")) const;

private:
    QDir logFileDirectory() const;
    int extractFileNumber(const QString& prefix, const QString& extension, const QFileInfo& fileInfo) const;
    bool compress(const QString& prefix, const QString& extension, const QFileInfo& fileInfo) const;
    void rollFile(const QString& prefix, const QString& extension, const QFileInfo& fileInfo, int newNumber) const;
    QString fileName(const QString& prefix, const QString& extension, const QFileInfo& fileInfo, int number) const;
};

} // namespace velomira::util
