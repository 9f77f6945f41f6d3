// The SQL texts of the screens' name lists: the rows of a code table with
// their names in both languages under NameA and NameE, as the drop lists of
// ListFills read them.
#pragma once

#include <QString>

// "Select Item_id,name_a As NameA,name_e As NameE  From  <table>"; `table` is
// the screen's own table name, never typed text.
QString ItemNamesSql(const QString &table);
// The doctors under Doctor_id with their NameA and NameE.
QString DoctorNamesSql();
// The doctors under Doctor_id with Name_a and Name_e, as the doctor boxes
// of the reservations' search and of the report dialogs read them.
QString DoctorListSql();
// The criteria of one row of a code table: "Item_id=<id>".
QString ItemRowCriteria(int itemId);
