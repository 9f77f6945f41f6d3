// The contract picker: a name box and the active contracts whose name (in
// the interface language) contains what is typed. The list stays empty and
// Ok disabled until the box changes; each change reloads it, and Ok is
// enabled exactly while it has rows. Ok (Enter) or a double-click answers
// the current contract, Cancel (Esc) 0.
#pragma once

#include <QDialog>
#include <memory>

class ClientDataSet;
class DataSource;
class TqalDBGrid;
class TvelBitBtn;
class TvelEdit;
class TvelForm;

class TFormSelectCompany : public QDialog
{
public:
    explicit TFormSelectCompany(QWidget *parent = nullptr);
    ~TFormSelectCompany() override;

    // Reloads the list for the name box's text; a failed load leaves it
    // empty (the reason was shown).
    void Reload();
    void Ok();
    ClientDataSet &db() const { return *m_db; }
    // The chosen contract, 0 while none was.
    int Result() const { return m_result; }

    TvelForm *Fx = nullptr;
    TvelEdit *xName = nullptr;
    TqalDBGrid *G = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

private:
    std::unique_ptr<ClientDataSet> m_db;
    std::unique_ptr<DataSource> m_source;
    int m_result = 0;
};

// Shows the picker modally; the chosen contract's number, 0 when none.
int SelectCompanyContract();
