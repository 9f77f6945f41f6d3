// The front desk's decisions without a window: the day list's query and
// total, a row's debit and credit, the voided row's colours, the search
// criteria of a typed name or file number, and the editor a row opens in.
#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <cstdint>
#include <optional>

class ClientDataSet;

// Every invoice of the day (an Integer date of the working calendar, read
// with the adjustment of the day `adjust`), voided ones too, the latest
// first. An invoice is on the day its own date names with its own
// adjustment, in either calendar.
QString FrontDeskSql(int day, int adjust);
// The criteria of the day's total: its invoices that are not voided.
QString FrontDeskTotalCriteria(int day, int adjust);
// The day's total as the criteria above sum it, from the open list of the
// day itself: the net of each invoice not voided, once even where the list
// shows it twice (an invoice with two waiting rows). A Null net or voided
// mark counts nothing, as in the database's sum. 0 for a closed list.
Currency FrontDeskListTotal(ClientDataSet &list);
// The state menu's query: the front desk puts a row into the states 0 to 6
// but 5 (the list as the system has always written it, 3 twice).
QString FrontDeskStateMenuSql();
// The net of an invoice as the list and the total compute it.
inline QString FrontDeskNetExpression()
{
    return QStringLiteral(" [Total_cost]-[Co_disc]-[Pat_disc] ");
}

struct FrontDeskRowMoney
{
    Currency debit; // still unpaid
    Currency credit; // paid, at most the net
};
// debit = net - paid, credit = net - debit, each at least 0.
FrontDeskRowMoney FrontDeskMoneyOf(Currency netCost, Currency amount);

// A voided row's font (grey) and its cell colour 16 darker in each of red,
// green and blue (Windows colour numbers).
constexpr uint32_t VoidedRowFont = 0x808080;
uint32_t VoidedRowCell(uint32_t cell);

// "Cust_name Like '<text>%'" (Cust_name_e in left-to-right), the typed text
// quoted, every "*" matching any text and "%", "_", "[" only themselves.
QString FindByNameCriteria(const QString &typed, bool rightToLeft);
// "File_id = <n>" for a typed whole number; nullopt for anything else.
std::optional<QString> FindByFileCriteria(const QString &typed);

// What opening a row does: the screen key whose Open right it needs, the
// command it runs and the command's text; an empty command for a bill type
// no editor opens.
struct FrontDeskOpen
{
    QString screenKey;
    QString command;
    QString argument;
};
FrontDeskOpen FrontDeskOpenOf(int billType, bool periodic, int billId, int doctorId, int contractId, int classId,
                              Currency custId);

// The numbered rights key of voiding a bill type ("117" cash, "122"
// company); empty for other types.
QString VoidRightKey(int billType);
