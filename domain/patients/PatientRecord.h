// The patient row as the patient forms hand it to the server's
// TPatientService.SavePatient: the columns of Customers that those forms
// write, carried as one JSON object. The numbers the server gives (Cust_id
// of a new patient, a File_id below 1), the creating user and the ledger
// totals are not the client's to set; a row with a Cust_id above 0 is an
// existing patient whose columns are replaced.
#pragma once

#include <QString>
#include <optional>

namespace patients {

struct PatientRecord
{
    qint64 Cust_id = 0; // 0: a new patient
    int File_type = 0;
    int File_id = 0; // below 1: the server takes the next one
    QString Cust_name;
    QString Cust_name_e;
    int Reg_date = 0;
    int National_id = 0; // 0: none
    int Birth_date = 0;
    int Cust_Age = 0;
    bool Female = false;
    QString Phone;
    int Class_id = 0;
    QString Card_id;
    QString Address;
    QString Remarks;
    bool Is_active = true;
    int iAdjust = 0;

    bool operator==(const PatientRecord &) const = default;
};

// Where the server looks for the largest file number when it takes one.
enum class FileNumbering {
    WithinFileType = 0, // the patient editor: among the patients of the same file type
    OverAllPatients = 1, // the new-patient form: over every file type
};

// The JSON text of the record.
QString PatientRecordToJson(const PatientRecord &record);
// The record of a JSON text; none, with the reason, when the text is no JSON
// object, holds a column this record does not have, or a value of the wrong
// kind or size (names of more than 60 characters, a phone of more than 80, a
// card number of more than 20, an iAdjust outside the settings' -2 to 2).
std::optional<PatientRecord> PatientRecordFromJson(const QString &json, QString *why);

} // namespace patients
