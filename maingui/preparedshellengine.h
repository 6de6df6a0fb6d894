#pragma once

#include <QObject>

#include <memory>

class QQmlApplicationEngine;
class QQmlComponent;

namespace velomira::maingui {

// The main window's QML engine, made while the start-up sequence waits on the
// web service: the shell's QML and the pages it names are compiled on the
// engine's loader thread meanwhile, so that once the sequence is ready only
// the objects are left to create before the window's first frame. The main
// window takes the engine; loading the shell before compiling has ended
// finishes the compiling there and then.
class PreparedShellEngine : public QObject
{
    Q_OBJECT

public:
    explicit PreparedShellEngine(QObject* parent = nullptr);
    ~PreparedShellEngine() override;

    // True once compiling has ended, well or not.
    bool isCompiled() const;
    // The engine, once; null afterwards. The compiled shell stays cached in
    // it until the shell has loaded from the cache.
    std::unique_ptr<QQmlApplicationEngine> takeEngine();

signals:
    void compiled();

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // A child of the engine: it holds the compiled types in the engine's cache.
    QQmlComponent* m_shell = nullptr;
};

} // namespace velomira::maingui
