// The base of the invoice editors' modal pickers: a search box above a
// read-only grid with row selection, and a bar with Sort (a menu "ID" /
// "Name", also on F11), Cancel (Esc, Pause) and Ok (Enter, F12, a double
// click on a row). Typing in the search box lists the rows whose name holds
// the text, and the arrow and page keys there move the list's row; sorting
// lists every row again in the chosen order. A list
// that is empty when the picker opens shows "No records." and the picker does
// not open. The only message is "No records."
#pragma once

#include "Select_Service_ItemRules.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QDialog>

class QMenu;
class QVBoxLayout;
class TqalDBGrid;
class TvelBitBtn;
class TvelEdit;
class TvelForm;

class TPickerForm : public QDialog
{
public:
    TPickerForm(const QString &objectName, const QString &providerName, QWidget *parent);
    ~TPickerForm() override;

    // Opens the list; false when it is empty or cannot be read (the reason
    // was shown) and the picker must not open.
    bool OpenPicker();
    // Lists the rows again with the search box's text.
    void Search();
    // Lists every row again in the order.
    void SortBy(PickerRules::Sort sort);
    // The key of the current row; 0 when the list shows none.
    int SelectedId() const;

    ClientDataSet &db() { return m_db; }

    TvelForm *Fx = nullptr;
    TvelEdit *xSearch = nullptr;
    TqalDBGrid *G = nullptr;
    TvelBitBtn *btnSort = nullptr;
    TvelBitBtn *btnCancel = nullptr;
    TvelBitBtn *btnOk = nullptr;
    QMenu *SortMenu = nullptr;

protected:
    // The list's SQL for a search text and an order.
    virtual QString listSql(const QString &search, PickerRules::Sort sort) const = 0;
    virtual QString keyField() const = 0;
    // Adds a grid column over the field of each language.
    void addColumn(const QString &fieldE, const QString &fieldA, const QString &english, const QString &arabic,
                   int width);
    QVBoxLayout *layout() const { return m_layout; }

private:
    void open(const QString &search, PickerRules::Sort sort);
    // Up, Down, Page Up or Page Down typed in the search box move the
    // list's row (true); other keys are left to the box.
    bool moveFromSearch(int key);

    QString m_provider;
    ClientDataSet m_db;
    DataSource m_ds;
    QVBoxLayout *m_layout = nullptr;
};
