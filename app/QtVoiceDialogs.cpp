/*
 * Shows the voice memory's dialogs on Qt, turning rows of byte strings into QStrings. AskTracks
 * passes rows to the track selection dialog and returns the chosen row numbers. EditFileList fills
 * the file list dialog from the list, then wires each button signal to an action on the list,
 * after which show refills rows, selection and status lines; the list is changed in place as each
 * button is pressed.
 */
#include "app/QtVoiceDialogs.h"

#include "platform/TextCodec.h"
#include "ui/iuiSoundFileDialog.h"
#include "ui/iuiTrackSelectDialog.h"
#include "voice/indSoundFileList.h"

#include <QApplication>

namespace {

QStringList rowTexts(const cmcVoiceDialogs::Row& row)
{
    QStringList texts;
    for (const std::string& text : row)
        texts << platform::toQString(text);
    return texts;
}

QList<int> toQList(const std::vector<int>& rows) { return QList<int>(rows.begin(), rows.end()); }
std::vector<int> toVector(const QList<int>& rows) { return std::vector<int>(rows.begin(), rows.end()); }

// Rebuilds every row from the list and selects the given row numbers; the count and size lines are
// flagged when the list holds too many files or is too large.
void show(iuiSoundFileDialog& dialog, const indSoundFileList& list, const std::vector<int>& selected)
{
    QList<QStringList> rows;
    for (const indTrackSlot& row : list.Rows())
        rows << rowTexts(indVoiceMemory::ColumnTexts(row));
    dialog.SetRows(rows, toQList(selected));
    dialog.SetStatus(platform::toQString(list.CountText()), list.TooManyFiles(), platform::toQString(list.SizeText()),
                     list.TooLarge());
}

} // namespace

std::vector<int> QtVoiceDialogs::AskTracks(Mode mode, const std::vector<Row>& rows)
{
    QList<QStringList> texts;
    for (const Row& row : rows)
        texts << rowTexts(row);
    // The mode is passed on by its number.
    return toVector(iuiTrackSelectDialog::Ask(iuiTrackSelectDialog::Mode(int(mode)), texts, owner_));
}

bool QtVoiceDialogs::EditFileList(indSoundFileList& list, const std::function<std::vector<std::string>()>& askFiles)
{
    iuiSoundFileDialog dialog(owner_);
    show(dialog, list, {});
    // MoveUp, MoveDown and Delete return the rows to select next. The lambdas capture by
    // reference, which holds because they run only inside exec below.
    QObject::connect(&dialog, &iuiSoundFileDialog::upRequested,
                     [&] { show(dialog, list, list.MoveUp(toVector(dialog.Selection()))); });
    QObject::connect(&dialog, &iuiSoundFileDialog::downRequested,
                     [&] { show(dialog, list, list.MoveDown(toVector(dialog.Selection()))); });
    QObject::connect(&dialog, &iuiSoundFileDialog::deleteRequested,
                     [&] { show(dialog, list, list.Delete(toVector(dialog.Selection()))); });
    QObject::connect(&dialog, &iuiSoundFileDialog::addRequested, [&] {
        std::vector<std::string> files = askFiles();
        if (files.empty())
            return;
        size_t before = list.Rows().size();
        list.Add(files);
        // The files just added are selected, so that they can be moved into place at once.
        std::vector<int> added;
        // Rows past the old count are the new ones: 3 rows plus 2 added files selects rows 3 and
        // 4. When nothing was added, the current selection stays.
        for (size_t r = before; r < list.Rows().size(); ++r)
            added.push_back(int(r));
        show(dialog, list, added.empty() ? toVector(dialog.Selection()) : added);
    });
    QObject::connect(&dialog, &iuiSoundFileDialog::okRequested, [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        int failed = -1;
        bool loaded = list.Load(&failed);
        QApplication::restoreOverrideCursor();
        // Failure without a row number leaves the dialog as it was; with one, that row becomes the
        // selection.
        if (loaded)
            dialog.accept();
        else if (failed >= 0)
            show(dialog, list, {failed}); // the file the message was about
    });
    return dialog.exec() == QDialog::Accepted;
}
