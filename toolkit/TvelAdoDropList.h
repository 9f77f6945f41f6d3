// A bilingual drop list that fills itself from a table through a database
// connection of its own: key, Arabic name and English name columns, an
// optional condition and order. The client's forms give it no connection, so
// there it stays as it is. Only its own items are accepted.
#pragma once

#include "TvelCustomLookupCombo.h"

#include <functional>
#include <vector>

// One row of the listed table: key text, Arabic name, English name.
struct AdoListRow
{
    QString key, nameA, nameE;
};

class TvelAdoDropList : public TvelCustomLookupCombo
{
    Q_OBJECT
public:
    // Runs a statement and answers its rows; false with *error on failure.
    using Connection = std::function<bool(const QString &sql, std::vector<AdoListRow> *rows, QString *error)>;

    explicit TvelAdoDropList(QWidget *parent = nullptr);

    void setConnection(Connection connection) { m_connection = std::move(connection); }
    bool hasConnection() const { return bool(m_connection); }
    QString ListTable, ListKey, ListField_a, ListField_e, OrderBy;
    QString Criteria;
    bool ShowKey = true;

    // The statement FillFromTable runs.
    QString SelectText() const;
    // Fills the items from the table; never raises. Without a connection or
    // any of the four names it leaves the list as it is.
    void FillFromTable();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showFailure(const QString &message);

    Connection m_connection;
};
