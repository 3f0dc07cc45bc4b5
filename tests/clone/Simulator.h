/*
 * Starts the simulator with its memory file and COM port number, reads the terminal path it prints
 * as its first output line, and stops it on destruction. An empty Path means it did not start or
 * printed nothing within five seconds.
 */
#pragma once

#include "tests/support/TempSettings.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <string>

namespace clonetest {

// One run of pelrun-rxsim (from $PELRUN_BIN) serving as COM port `port`; stopped when
// destroyed. Its memory lives in the test's temporary folder.
class Simulator {
public:
    Simulator(int port, const QStringList& extra)
    {
        const char* bin = std::getenv("PELRUN_BIN");
        QString program = QString(bin ? bin : "bin") + "/pelrun-rxsim";
        QStringList args = {"--memory", Memory(), "--set-port", QString::number(port)};
        process_.start(program, args + extra);
        if (!process_.waitForStarted(5000))
            return;
        QElapsedTimer waited;
        waited.start();
        while (!process_.canReadLine() && waited.elapsed() < 5000)
            process_.waitForReadyRead(100);
        path_ = QString::fromUtf8(process_.readLine()).trimmed().toStdString();
    }
    ~Simulator()
    {
        process_.terminate();
        // Asks the process to end, then kills it if it is still running after three seconds.
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(1000);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    [[nodiscard]] const std::string& Path() const { return path_; }
    // Returns the error output that has arrived since the last read.
    [[nodiscard]] QString Log() { return QString::fromUtf8(process_.readAllStandardError()); }

    // The name is fixed under the test's temporary root, so every simulator started in one test
    // shares the same memory file.
    static QString Memory() { return QString::fromStdString(testsupport::TempRoot() + "/rxsim-memory.bin"); }

private:
    QProcess process_;
    std::string path_;
};

} // namespace clonetest
