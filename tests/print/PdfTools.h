#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The PDF tools of the system (poppler-utils, installed by the set-up script) and pelrun-cli,
// run as processes.
namespace printtest {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

inline Outcome runProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return {-1, {}, program + " did not run: " + process.errorString()};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

inline Outcome cli(const QStringList& args) { return runProgram(qEnvironmentVariable("PELRUN_BIN") + "/pelrun-cli", args); }

inline int pageCount(const QString& pdf)
{
    Outcome info = runProgram("pdfinfo", {pdf});
    for (const QString& line : info.out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    ADD_FAILURE() << "pdfinfo " << pdf.toStdString() << ": " << info.err.toStdString();
    return -1;
}

// The text of one page (all pages for 0), words separated by single blanks.
inline QString pageText(const QString& pdf, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << pdf << "-";
    return runProgram("pdftotext", args).out.simplified();
}

} // namespace printtest
