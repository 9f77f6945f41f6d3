// The save of one medical history record (Cust_Med_History) in one write
// transaction: a new record takes the patient's largest Row_id plus one
// inside the insert and is stamped with the saving user and that user's
// doctor, its never-shown texts set to zeros; a saved one has its shown
// columns replaced. Nothing is written unless the whole save succeeds.
#pragma once

#include "server/services/DataOperation.h"

#include "domain/patients/MedHistory.h"

class MedHistoryStore : public DataOperation
{
public:
    using DataOperation::DataOperation;

    // The record's Row_id; 0 with error() set when nothing was saved.
    int Save(const patients::MedHistoryRecord &record, qint64 userId);
};
