// The find dialog's result list: the patients the find dialog's condition
// finds, by name, with the picked patient's last visit shown on Ok.
#pragma once

#include "platform/base/Currency.h"

#include <QDialog>
#include <memory>

class ClientDataSet;
class DataSource;
class TqalDBGrid;
class TvelBitBtn;
class TvelForm;

class TCustFindResult : public QDialog
{
public:
    TCustFindResult(const QString &condition, QWidget *parent = nullptr);
    ~TCustFindResult() override;

    // Loads the patients; false when none was found ("No matched records.")
    // or the query failed (the reason was shown): the list does not open.
    bool Load();
    ClientDataSet &db() const { return *m_db; }
    // The picked patient, 0 while none was.
    Currency CustId() const { return m_custId; }

    // Ok: keeps the current patient, shows his last visit and closes.
    void Pick();

    TvelForm *Fx = nullptr;
    TqalDBGrid *G = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

private:
    QString m_condition;
    std::unique_ptr<ClientDataSet> m_db;
    std::unique_ptr<DataSource> m_source;
    Currency m_custId;
};
