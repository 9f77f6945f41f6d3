// What a voucher screen asks the server to save, and the answer: the input
// of TMoneyService.SaveVoucher. Travels as a JSON object (toJson/fromJson);
// docs/money.md describes every field.
//
// A new voucher has no `original`; a saved one carries what the screen read
// of it, and the save fails with RecordChanged when the stored row differs.
// The invoice link (and with it the patient, doctor, clinic and duty type) of
// a patient voucher comes from the invoice on the server; a saved voucher
// keeps the link it has.
#pragma once

#include "domain/finance/MoneyRefusal.h"
#include "domain/finance/VoucherRules.h"

#include <QJsonObject>
#include <optional>

class JsonTree;

namespace finance {

struct VoucherRecord
{
    int transType = Collecting;
    int transId = 0; // 0: the next number of the kind; above 0 on a new voucher: the typed number
    int transDate = 0;
    int transTime = 0;
    int billType = 0; // patient vouchers (kinds 0 to 2) of a new voucher
    int billId = 0;
    Currency debits, credits;
    int payMethod = Cash;
    QString checkId;
    int checkDate = 0;
    QString checkBank;
    int cardType = 0;
    QString remarks;
    int iAdjust = 0;
};

// The fields a voucher screen lets the user change besides the money, as
// the screen read them.
struct VoucherFieldsStamp
{
    QString remarks;
    QString checkId;
    int checkDate = 0;
    QString checkBank;
    int cardType = 0;
};

// What the screen read of a saved voucher; the save fails when the stored
// row differs in any of these (in `fields` too when it is given).
struct VoucherStamp
{
    int transDate = 0;
    qint64 custId = 0;
    Currency debits, credits;
    int payMethod = Cash;
    bool deleted = false;
    std::optional<VoucherFieldsStamp> fields;
};

struct VoucherSaveRequest
{
    VoucherRecord voucher;
    std::optional<VoucherStamp> original; // for a saved voucher
    Currency cap = Currency(-1); // collecting: an upper limit; below 0 for none
};

struct VoucherSaveAnswer
{
    MoneyRefusal refusal = MoneyRefusal::None;
    QString message;
    int transId = 0; // the voucher's number after the save
    qint64 custId = 0; // its patient (0 for deposits and draws)
    bool ok() const { return refusal == MoneyRefusal::None; }
};

// The values its reader cannot judge by their kind: an amount or cap beyond
// MaxAmount (BeyondBound; a negative amount is CheckVoucher's own refusal),
// a typed number past MaxTypedNumber (NumberBeyondRange), a negative number
// (BadRequest). None, or the refusal with the field named in *why.
MoneyRefusal CheckRequestValues(const VoucherSaveRequest &request, QString *why);

QJsonObject toJson(const VoucherSaveRequest &request);
QByteArray toJsonText(const VoucherSaveRequest &request, QStringView requestId = {});
QJsonObject toJson(const VoucherSaveAnswer &answer);
QByteArray toJsonText(const VoucherSaveAnswer &answer, QStringView requestId = {});
bool fromJson(const QJsonObject &json, VoucherSaveRequest *request, QString *error);
bool fromJson(const JsonTree &tree, int object, VoucherSaveRequest *request, QString *error);
bool fromJson(const QJsonObject &json, VoucherSaveAnswer *answer, QString *error);
bool fromJson(const JsonTree &tree, int object, VoucherSaveAnswer *answer, QString *error);

} // namespace finance
