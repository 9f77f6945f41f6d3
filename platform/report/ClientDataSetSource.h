// A client dataset seen as report data: its fields (calculated and lookup
// fields included) and the rows it shows, read through the dataset's
// active-record scope so the dataset's cursor stays where it is. When the
// engine moves the report onto a row, the dataset's cursor follows it, so the
// dataset's AfterScroll handlers run as the report prints (a receipt reopens
// its lines there).
#pragma once

#include "ReportDataSource.h"

class ClientDataSet;

class ClientDataSetSource : public ReportDataSource
{
public:
    explicit ClientDataSetSource(ClientDataSet &dataSet) : m_dataSet(dataSet) {}

    int fieldCount() const override;
    QString fieldName(int field) const override;
    FieldType fieldType(int field) const override;
    int rowCount() const override;
    ReportValue value(int row, int field) const override;
    void rowEntered(int row) const override;

private:
    ClientDataSet &m_dataSet;
};
