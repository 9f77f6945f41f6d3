// The claim-kind picker's SQL without a window: the kinds, and the two kinds
// it stores when the table is empty (paper and Waseel).
#pragma once

#include <QString>
#include <QStringList>

QString ClaimKindsSql();
QStringList DefaultClaimKindsSql();
