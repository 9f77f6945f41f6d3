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
// The criteria of one row of a code table: "Item_id=<id>".
QString ItemRowCriteria(int itemId);
