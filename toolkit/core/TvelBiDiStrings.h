// A holder object that carries one bilingual message table (for forms and
// data modules that keep their messages apart from their form manager).
// Setting the table copies it.
#pragma once

#include "toolkit/core/TxBiStrings.h"

#include <QObject>

class TvelBiDiStrings : public QObject
{
    Q_OBJECT

public:
    explicit TvelBiDiStrings(QObject *owner = nullptr) : QObject(owner) {}

    const TxBiStrings &BiStrings() const { return m_biStrings; }
    TxBiStrings &BiStrings() { return m_biStrings; }
    void SetBiStrings(const TxBiStrings &table) { m_biStrings.Assign(table); }

private:
    TxBiStrings m_biStrings;
};
