// A query over a database connection of its own that also keeps the pieces
// of its statement (select, where and order texts) with the form; it does not
// use them itself. The client's forms give it no connection, so it stays closed.
#pragma once

#include <QString>

class TqalAdoQuery
{
public:
    // The Qal library's fixed version text; writing it does nothing.
    static QString About();
    void setAbout(const QString &) {}

    QString SQLSelect, SQLWhere, SQLOrder;
    QString SQL;

    bool Active() const { return false; }
    // Without a connection a query cannot open: it answers false with the reason.
    bool Open(QString *error) const;
};
