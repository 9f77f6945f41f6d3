// The doctors picker of the doctors screen's "Copy to Doc": a small modal
// list of every doctor ("number: name") and an id field that takes digits
// and commas only. A double-click on a doctor appends his number to the
// field, once per double-click. Ok (Enter) gives the trimmed field, Cancel
// (Esc) empty text; the field starts empty at each opening.
#pragma once

#include "platform/dataset/ClientDataSet.h"

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class TvelBitBtn;
class TvelEdit;
class TvelForm;

class TSelectDoc : public QDialog
{
public:
    explicit TSelectDoc(QWidget *parent = nullptr);

    // Lists the doctors; false when they cannot be read (the reason was shown).
    bool LoadDoctors();
    // Appends the doctor of the item, as a double-click does.
    void AddDoctor(QListWidgetItem *item);
    QString Ids() const;

    TvelForm *Fx = nullptr;
    QListWidget *lstDoctors = nullptr;
    TvelEdit *xIds = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

private:
    ClientDataSet m_doctors;
};

// Shows the picker: true and the trimmed id text on Ok; false and empty text
// on Cancel or when the doctors cannot be read.
bool SelectDoctors(QString &ids);
