/*
 * Saves the receiver's memory image as clone data files in a "backups" subfolder of the data
 * folder, and keeps only the newest of them. Save builds the name from the current local time and
 * a cleaned-up comment, and numbers it if the name is taken. It writes the file through
 * clonemap::WriteFile while a temporary message handler collects any box text instead of showing
 * it. After a successful write it calls Prune. Prune touches only names that match the stamp
 * pattern and relies on name order being time order.
 */
#include "clone/CloneBackup.h"

#include "image/CloneMap.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace clonebackup {

namespace {
// Only files of this pattern are backups; anything else a user puts there is left alone.
const QRegularExpression kBackupName(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}_\\d{6}.*\\.icf$"));
} // namespace

std::string Folder() { return platform::dataFolder() + "/backups"; }

std::string FileName(const std::string& stamp, const std::string& comment)
{
    std::string name;
    // Each byte outside the allowed set becomes '_', including each byte of a multibyte UTF-8
    // character.
    for (char c : comment) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                     c == '-' || c == '_' || c == '.';
        name += plain ? c : '_';
    }
    // Leading and trailing blanks, dots and underscores are trimmed: "  *Desk test*. " becomes "
    // _Desk test_. " and then "Desk test".
    size_t first = name.find_first_not_of(" ._");
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" ._") - first + 1);
    // A comment that trims to nothing, such as "***", gives just the stamp plus ".icf", with no
    // separating '_'.
    return stamp + (name.empty() ? "" : "_" + name) + ".icf";
}

Saved Save(cmcEeprom& image, const std::string& comment)
{
    Saved saved;
    std::string folder = Folder();
    // When the folder cannot be made, the folder path is returned as the problem and `path` stays
    // empty.
    if (!QDir().mkpath(QFile::decodeName(folder.c_str()))) {
        saved.problem = folder;
        return saved;
    }
    std::string stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")).toStdString();
    std::string base = FileName(stamp, comment);
    std::string path = folder + "/" + base;
    // Suffixes count up from the base name, with ".icf" (4 characters) cut off first: "X.icf" is
    // tried, then "X-2.icf", then "X-3.icf", until one does not exist.
    for (int n = 2; QFile::exists(QFile::decodeName(path.c_str())); ++n)
        path = folder + "/" + base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".icf";

    // The file's own error box would tell only half the story; its text goes into the
    // caller's message instead.
    std::string problem;
    // Every box the write raises is joined into `problem`, one line each, and answered Ok so no
    // dialog appears; the previous handler is put back right after the write, whatever it
    // returned.
    platform::MessageHandler previous = platform::setMessageHandler([&problem](const platform::MessageRequest& box) {
        problem += (problem.empty() ? "" : "\n") + box.text;
        return platform::Answer::Ok;
    });
    int code = clonemap::WriteFile(path, image);
    platform::setMessageHandler(std::move(previous));
    // A nonzero code means the write failed, so the collected text is returned and `path` stays
    // empty.
    if (code != 0) {
        saved.problem = problem;
        return saved;
    }
    saved.path = path;
    // Pruning runs only after a successful write, so the new file counts among the kept ones.
    Prune(folder, kKeep);
    return saved;
}

void Prune(const std::string& folder, int keep)
{
    QDir dir(QFile::decodeName(folder.c_str()));
    QStringList backups;
    // Names are listed in name order, which puts the oldest stamps first; files that do not match
    // the pattern are ignored.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        if (kBackupName.match(name).hasMatch())
            backups << name;
    // Removes the first size − keep names: with 23 backups and keep 20, indices 0 to 2 go, and
    // when size ≤ keep nothing is removed.
    for (qsizetype i = 0; i + keep < backups.size(); ++i)
        dir.remove(backups[i]);
}

} // namespace clonebackup
