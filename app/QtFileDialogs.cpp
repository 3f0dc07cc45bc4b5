/*
 * Runs the main form's open and save dialogs on Qt and converts between the program's byte-string
 * file names and Qt's strings. Each Ask method builds a QFileDialog owned by owner_, applies
 * folder, filter and default extension through configure, sets its mode and runs it modally.
 * SetBusy counts the wait cursors it has pushed.
 */
#include "app/QtFileDialogs.h"

#include "platform/TextCodec.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace {

// Decodes with QFile's file-name encoding; run and AskOpenFiles encode the answer back the same
// way.
QString fromFileName(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

std::optional<std::string> run(QFileDialog& dialog)
{
    // Cancel, or an accepted dialog with nothing selected, gives nullopt; otherwise only the first
    // selected file counts.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

void configure(QFileDialog& dialog, const cmcFileDialogs::Request& request)
{
    dialog.setDirectory(fromFileName(request.folder));
    dialog.setNameFilter(QtFileDialogs::QtFilter(platform::toQString(request.filter)));
    dialog.setDefaultSuffix(platform::toQString(request.defaultExtension));
    dialog.setSizeGripEnabled(true);
}

} // namespace

QString QtFileDialogs::QtFilter(const QString& filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Walks description and pattern pairs; a trailing description without patterns is dropped, so
    // "A|*.a|B" gives "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // Semicolon-separated patterns become Qt's space-separated list: "*.icf;*.dat" gives
        // "*.icf *.dat". A pair whose patterns are all empty is skipped.
        QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
        if (patterns.isEmpty())
            continue;
        if (!description.contains(QLatin1Char('(') + patterns + QLatin1Char(')')))
            description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<std::string> QtFileDialogs::AskOpenFile(const Request& request)
{
    QFileDialog dialog(owner_);
    configure(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog);
}

std::vector<std::string> QtFileDialogs::AskOpenFiles(const Request& request)
{
    QFileDialog dialog(owner_);
    configure(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    std::vector<std::string> files;
    // Cancel gives an empty vector.
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& file : dialog.selectedFiles())
            files.push_back(QFile::encodeName(file).toStdString());
    return files;
}

std::optional<std::string> QtFileDialogs::AskSaveFile(const Request& request)
{
    QFileDialog dialog(owner_);
    configure(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before replacing an existing file unless told not to.
    dialog.selectFile(fromFileName(request.fileName));
    return run(dialog);
}

void QtFileDialogs::SetBusy(bool busy)
{
    // Each true pushes one override cursor and counts it. A false with nothing counted is ignored,
    // so restores never outnumber pushes: true, true, false leaves one wait cursor on.
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busy_;
    } else if (busy_ > 0) {
        QApplication::restoreOverrideCursor();
        --busy_;
    }
}
