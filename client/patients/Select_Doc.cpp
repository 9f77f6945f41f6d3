// The doctors picker.
#include "Select_Doc.h"

#include "client/core/CommonClient.h"
#include "client/patients/List_DoctorsRules.h"
#include "domain/patients/MasterDataRules.h"
#include "platform/dataset/Field.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/core/VelLanguage.h"

#include <QApplication>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Builds a small dialog around a list of doctors and a text field of ids, and hands the field's
// text back to the caller. SelectDoctors drives it: it constructs the dialog, fills the list
// through LoadDoctors and runs it only if that worked. A double-click goes through AddDoctor,
// which takes the number stored on the item and rewrites the field. The result is the field's
// text, not the list's selection, so ids can also be typed by hand.
TSelectDoc::TSelectDoc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectDoc"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    lstDoctors = new QListWidget(this);
    lstDoctors->setObjectName(QStringLiteral("lstDoctors"));
    layout->addWidget(lstDoctors, 1);
    xIds = new TvelEdit(this);
    xIds->setObjectName(QStringLiteral("xIds"));
    // The pattern limits the characters, not their arrangement: an empty field and "3,,5" both
    // match.
    xIds->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), xIds));
    layout->addWidget(xIds);
    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));
    setFixedSize(280, 320);

    Fx = new TvelForm(this);
    Fx->setCaption_e(QStringLiteral("Doctors"));
    Fx->setCaption_a(QStringLiteral("الأطباء"));
    Fx->setOptions(TvelForm::FoAutoCenter);
    connect(lstDoctors, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { AddDoctor(item); });
    connect(btnOk, &TvelBitBtn::Click, this, &QDialog::accept);
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    Fx->Loaded();
}

bool TSelectDoc::LoadDoctors()
{
    ClientDataSet *set = &m_doctors;
    OpenRemoteDataSet(set, QStringLiteral("Select_Doc"), CopyToDoctorsSql());
    // A dataset that is still inactive after the open is how a failed read is recognised.
    if (!m_doctors.Active())
        return false;
    const QString name = Vel::AppRightToLeft() ? QStringLiteral("Name_a") : QStringLiteral("Name_e");
    for (m_doctors.First(); !m_doctors.Eof(); m_doctors.Next()) {
        const int id = m_doctors.FieldByName(QStringLiteral("Doctor_id")).AsInteger();
        auto *item = new QListWidgetItem(QStringLiteral("%1: %2").arg(id).arg(m_doctors.FieldByName(name).AsString()),
                                         lstDoctors);
        // The number is kept beside the visible text, so AddDoctor need not parse it back out of
        // "12: name".
        item->setData(Qt::UserRole, id);
    }
    return true;
}

void TSelectDoc::AddDoctor(QListWidgetItem *item)
{
    if (item)
        xIds->setText(MasterDataRules::AppendDoctorId(xIds->text(), item->data(Qt::UserRole).toInt()));
}

QString TSelectDoc::Ids() const
{
    return xIds->text().trimmed();
}

bool SelectDoctors(QString &ids)
{
    // Cleared first, so that both ways of returning false leave the caller with empty text.
    ids.clear();
    TSelectDoc picker(QApplication::activeWindow());
    if (!picker.LoadDoctors() || picker.exec() != QDialog::Accepted)
        return false;
    ids = picker.Ids();
    return true;
}
