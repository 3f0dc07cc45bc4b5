/*
 * Runs a modal choice of tracks: the prompt line follows the mode, and every row starts ticked in
 * a single-selection table. OK copies the ticked rows into chosen_ before the dialog closes, and
 * Ask wraps construction and exec.
 */
#include "ui/iuiTrackSelectDialog.h"

#include "platform/TextCodec.h"
#include "text/cmcGTex.h"
#include "ui/iuiTrackTable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

iuiTrackSelectDialog::iuiTrackSelectDialog(Mode mode, const QList<QStringList>& rows, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(platform::toQString(GText("GI_Sys_AppTitle", 0)));
    // The enum values are overlay line numbers: Save 0, Read 2, Write 3.
    prompt_ = new QLabel(platform::toQString(GText("GI_AppInd_Rec_File", int(mode))), this);
    // Reading shows only the Track column, so any row texts are dropped.
    table_ =
        new iuiTrackTable(mode == Mode::Read ? iuiTrackTable::Columns::TrackOnly : iuiTrackTable::Columns::All, this);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->SetRows(rows, iuiTrackTable::Ticks::AllTicked);
    // The first row becomes current so the keyboard starts on a track; an empty list leaves none.
    if (table_->topLevelItemCount() > 0)
        table_->setCurrentItem(table_->topLevelItem(0));

    auto* buttons = new QDialogButtonBox(this);
    ok_ =
        buttons->addButton(platform::toQString(GText("GI_AppInd_Button_OkCancel", 0)), QDialogButtonBox::AcceptRole);
    cancel_ =
        buttons->addButton(platform::toQString(GText("GI_AppInd_Button_OkCancel", 1)), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    table_->setFocus();
}

void iuiTrackSelectDialog::accept()
{
    // Captured before QDialog::accept closes the dialog, so Chosen is ready when exec returns.
    chosen_ = table_->TickedRows();
    QDialog::accept();
}

QList<int> iuiTrackSelectDialog::Ask(Mode mode, const QList<QStringList>& rows, QWidget* parent)
{
    iuiTrackSelectDialog dialog(mode, rows, parent);
    // Cancel gives an empty list, and so does OK with nothing ticked; callers cannot tell them
    // apart.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.Chosen();
}
