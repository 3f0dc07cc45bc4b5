/*
 * Builds the view of the sound file list: a track table where several rows may be selected,
 * Up/Down/Add/Delete down the side, two status lines and OK/Cancel. Every button, OK included,
 * only emits its signal. The owner edits the list, pushes rows back through SetRows and limits
 * through SetStatus, and calls accept() itself. New rows and selection changes both run
 * updateButtons, which enables Up, Down and Delete only when the selection could actually move or
 * be removed.
 */
#include "ui/iuiSoundFileDialog.h"

#include "platform/TextCodec.h"
#include "text/cmcGTex.h"
#include "ui/iuiTrackTable.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fetches line `line` of the overlay entry `key` as a QString.
QString text(const char* key, int line) { return platform::toQString(GText(key, line)); }

// The palette colour is itself the red flag that ShowsRed reads back, so the non-red case copies
// the parent's text colour rather than leaving red in place.
void setRed(QLabel* label, bool red)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     red ? QColor(Qt::red) : label->parentWidget()->palette().color(QPalette::WindowText));
    label->setPalette(palette);
}

} // namespace

iuiSoundFileDialog::iuiSoundFileDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(text("GI_Sys_AppTitle", 0));
    auto* prompt = new QLabel(text("GI_AppInd_Rec_File", 1), this);
    prompt->setWordWrap(true);
    table_ = new iuiTrackTable(iuiTrackTable::Columns::All, this);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    up_ = new QPushButton(text("GI_AppInd_Rec_Buttons", 0), this);
    down_ = new QPushButton(text("GI_AppInd_Rec_Buttons", 1), this);
    add_ = new QPushButton(text("GI_AppInd_Rec_Buttons", 2), this);
    delete_ = new QPushButton(text("GI_AppInd_Rec_Buttons", 3), this);
    auto* side = new QVBoxLayout;
    // With autoDefault off, Enter reaches the default OK button instead of whichever side button
    // has focus.
    for (QPushButton* button : {up_, down_, add_, delete_}) {
        button->setAutoDefault(false);
        side->addWidget(button);
    }
    side->addStretch();
    connect(up_, &QPushButton::clicked, this, &iuiSoundFileDialog::upRequested);
    connect(down_, &QPushButton::clicked, this, &iuiSoundFileDialog::downRequested);
    connect(add_, &QPushButton::clicked, this, &iuiSoundFileDialog::addRequested);
    connect(delete_, &QPushButton::clicked, this, &iuiSoundFileDialog::deleteRequested);
    connect(table_, &QTreeWidget::itemSelectionChanged, this, &iuiSoundFileDialog::updateButtons);

    count_ = new QLabel(this);
    size_ = new QLabel(this);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(text("GI_AppInd_Button_OkCancel", 0), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(text("GI_AppInd_Button_OkCancel", 1), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    // OK only asks: the dialog closes once the files are loaded.
    connect(buttons, &QDialogButtonBox::accepted, this, &iuiSoundFileDialog::okRequested);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* middle = new QHBoxLayout;
    middle->addWidget(table_, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(middle, 1);
    layout->addWidget(count_);
    layout->addWidget(size_);
    layout->addWidget(buttons);
    // The table starts empty with nothing selected, so Up, Down and Delete begin disabled.
    updateButtons();
}

void iuiSoundFileDialog::SetRows(const QList<QStringList>& rows, const QList<int>& selected)
{
    table_->SetRows(rows, iuiTrackTable::Ticks::None);
    // The selection is set after SetRows, because SetRows clears the table.
    table_->SelectRows(selected);
    updateButtons();
}

void iuiSoundFileDialog::SetStatus(const QString& count, bool countOver, const QString& size, bool sizeOver)
{
    count_->setText(count);
    size_->setText(size);
    setRed(count_, countOver);
    setRed(size_, sizeOver);
}

bool iuiSoundFileDialog::ShowsRed(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

QList<int> iuiSoundFileDialog::Selection() const { return table_->SelectedRows(); }

void iuiSoundFileDialog::updateButtons()
{
    QList<int> selected = Selection();
    int rows = table_->topLevelItemCount();
    // Selected rows arrive ascending, so the last index is at least the selection's size exactly
    // when a gap lies somewhere above it for MoveUp to use: {0,1} gives 1 < 2 and stays disabled,
    // {0,2} gives 2 ≥ 2 and enables Up.
    up_->setEnabled(!selected.isEmpty() && selected.back() >= selected.size());
    // Mirror of Up: with 5 rows, {3,4} gives 3 < 3, false, and disables Down; {2,4} gives 2 < 3
    // and enables it.
    down_->setEnabled(!selected.isEmpty() && selected.front() < rows - selected.size());
    delete_->setEnabled(!selected.isEmpty());
}
