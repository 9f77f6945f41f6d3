// The queries of the contract classes screen: a contract's classes, a
// class's group rows and a group's service rows, and the look-ups that name
// their groups and services.
#pragma once

#include <QString>

QString ContractClassesSql(int contractId);
QString ClassGroupRowsSql(int contractId, int classId);
QString ClassServiceRowsSql(int contractId, int classId, int groupId);
QString ClassGroupNamesSql();
// The criteria of the invoices and patient links that use one class.
QString ClassUseCriteria(int contractId, int classId);
