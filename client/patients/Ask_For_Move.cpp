// The move dialog.
#include "client/patients/Ask_For_Move.h"

#include "client/core/CaptionPanel.h"
#include "client/core/CommonClient.h"
#include "client/patients/PatientConditions.h"
#include "client/services/ListFills.h"
#include "common/SqlText.h"
#include "toolkit/Captioned.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TveldbFixedDropList.h"
#include "toolkit/VelDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

// Asks for a new file type and number and closes with Ok only when that place is free. AskForMove
// creates the dialog, fills the type list with Load, runs it, and reads the two values after
// acceptance. Ok() checks the same FileType() and FileId() that the caller then receives, and
// takes its error texts from this table.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {TAskForMove::MsgNoFileType, QStringLiteral("من فضلك حدد نوع الملف."),
         QStringLiteral("Please specify file type.")},
        {TAskForMove::MsgBadNumber, QStringLiteral("رقم الملف غير صحيح."), QStringLiteral("Incorrect file number.")},
        {TAskForMove::MsgPlaceTaken, QStringLiteral("يوجد مريض بنفس نوع ورقم الملف."),
         QStringLiteral("A patient already has this file type and file number.")},
    };
    return table;
}

} // namespace

TAskForMove::TAskForMove(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AskForMove"));
    // The window has no frame, so the caption panel below stands in for the title bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("  Move file"));
    Fx->setCaption_a(QStringLiteral("  نقل ملف"));
    auto *layout = new QVBoxLayout(this);
    // Reads the captions from Fx, so they must be set before this line.
    layout->addWidget(CaptionPanel(this, Fx->Caption_e(), Fx->Caption_a()));
    auto *grid = new QGridLayout;
    cbFileType = new TveldbFixedDropList(this);
    cbFileType->setObjectName(QStringLiteral("cbFileType"));
    xFileId = new TvelEdit(this);
    xFileId->setObjectName(QStringLiteral("xFileId"));
    xFileId->setDataEntry(TxDataEntry::DeInteger);
    grid->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lbFileType"), QStringLiteral("File type :"),
                                         QStringLiteral("نوع الملف :")),
                    0, 0);
    grid->addWidget(cbFileType, 0, 1);
    grid->addWidget(Captioned<TvelLabel>(this, QStringLiteral("lbFileId"), QStringLiteral("File No. :"),
                                         QStringLiteral("رقم الملف :")),
                    1, 0);
    grid->addWidget(xFileId, 1, 1);
    layout->addLayout(grid);
    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));
    // Goes to Ok() rather than straight to accept, so the dialog can't close with an unchecked
    // place.
    connect(btnOk, &TvelBitBtn::Click, this, [this] { Ok(); });
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    Fx->Loaded();
    // Takes the height the layout asks for and a width of at least 340, then locks both.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

void TAskForMove::Load()
{
    FillDropListFromProvider(*cbFileType, PatientConditions::MoveFileTypesSql(), QStringLiteral("Item_id"),
                             QStringLiteral("NameE"), QStringLiteral("NameA"));
    // Starts on the first type; with an empty list nothing is selected, and Ok() has no type to
    // accept.
    if (cbFileType->count() > 0)
        cbFileType->setCurrentIndex(0);
}

int TAskForMove::FileType() const
{
    // 0 stands for no choice, which Ok() refuses.
    return cbFileType->DataIsBlank() ? 0 : cbFileType->Data().toInt();
}

int TAskForMove::FileId() const
{
    // Blank text, text that is no number and a number outside 32 bits all become 0, so Ok() needs
    // only its check for 0 or less.
    return SqlText::parseInt32(xFileId->text()).value_or(0);
}

// The checks rely on ShowErrorAbort not returning: no return follows it, so a plain message box in
// its place would let a bad entry run on to accept().
void TAskForMove::Ok()
{
    if (FileType() == 0)
        ShowErrorAbort(Fx->GetBiString(MsgNoFileType), cbFileType);
    if (FileId() <= 0)
        ShowErrorAbort(Fx->GetBiString(MsgBadNumber), xFileId);
    // Comes last because it queries the Customers table, which makes sense only with a valid type
    // and number. One match is enough to refuse the place.
    if (RemoteDCount(QStringLiteral("Customers"), PatientConditions::FilePlaceCriteria(FileType(), FileId())) > 0)
        ShowErrorAbort(Fx->GetBiString(MsgPlaceTaken), xFileId);
    accept();
}

bool AskForMove(int &fileType, int &fileId)
{
    TAskForMove dialog(QApplication::activeWindow());
    // Must come before exec, as the constructor leaves the type list empty.
    dialog.Load();
    // Cancelling leaves both of the caller's values as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fileType = dialog.FileType();
    fileId = dialog.FileId();
    return true;
}
