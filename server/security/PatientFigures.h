// A patient's money figures (Customers.Debits and Customers.Credits) move
// only with the money methods' postings. The write rule refuses a generic
// update of the two columns while a statement is prepared, but the values a
// row is inserted with, and the row an insert or a renumbering would push
// out (REPLACE), are known only as the row is written. So every session's
// connection carries temporary triggers on Customers that refuse, whoever
// asks and whatever the path (a provider's save, Exec, a method):
// - a new row whose figures are not 0;
// - an insert under a number a stored row has (a REPLACE would drop it);
// - a renumbering onto another row's number (likewise);
// - deleting a row whose figures are not 0 (they would vanish from it).
// The statement fails with the trigger's text and writes nothing.
#pragma once

#include <QString>

namespace remote {
class ServerClassRegistry;
}
namespace sql {
class SqlConnection;
}

namespace PatientFigures {

// Puts the triggers on every session's connection of the registry's server;
// a session whose connection cannot take them ends.
void InstallOn(remote::ServerClassRegistry &registry);
// Puts them on one connection (nothing when it has no patients' table);
// false and *error when SQLite refuses them.
bool Install(sql::SqlConnection &connection, QString *error);

// The refusals' texts.
QString NewRowText();
QString TakenNumberText();
QString DeleteText();

} // namespace PatientFigures
