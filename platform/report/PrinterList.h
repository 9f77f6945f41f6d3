// The workstation's printers by index, as the printer settings give them
// (Printer[1] .. Printer[4] hold indexes into this list).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace PrinterList {

// Names of the system's printers in the system's order.
QStringList systemPrinters();
// The printer at `index` of `printers`, or nullopt when the index is outside the list.
std::optional<QString> at(const QStringList &printers, int index);

} // namespace PrinterList
