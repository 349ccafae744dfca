#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace kv::test {

// A second program on the same database folder: this test executable started again
// with the role given in KV_ENGINE_CHILD (see EngineChild.Run). The two talk through
// marker files in a shared folder.
class ChildProcess {
public:
    ChildProcess(const QString &role, const QString &folder, const QString &markers,
                 const QString &user = QString())
        : markers_(markers)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_ENGINE_CHILD"), role);
        env.insert(QStringLiteral("KV_ENGINE_FOLDER"), folder);
        env.insert(QStringLiteral("KV_ENGINE_MARKERS"), markers);
        env.insert(QStringLiteral("KV_ENGINE_USER"), user);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                       {QStringLiteral("--gtest_filter=EngineChild.Run")});
        process_.waitForStarted(10000);
    }
    ~ChildProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    static bool waitForMarker(const QString &markers, const QString &name, int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(QDir(markers).filePath(name))) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    static void setMarker(const QString &markers, const QString &name)
    {
        QFile file(QDir(markers).filePath(name));
        file.open(QIODevice::WriteOnly);
    }

    bool waitFor(const QString &name, int timeoutMs = 30000)
    {
        return waitForMarker(markers_, name, timeoutMs);
    }
    void signal(const QString &name) { setMarker(markers_, name); }
    // Whether the child is still alive (also notices a child that has just ended).
    bool running() { return process_.state() == QProcess::Running && !process_.waitForFinished(0); }
    void kill()
    {
        process_.kill(); // SIGKILL: no clean-up of any kind
        process_.waitForFinished(10000);
    }
    int finish()
    {
        process_.waitForFinished(30000);
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    QString markers_;
    QProcess process_;
};

} // namespace kv::test
