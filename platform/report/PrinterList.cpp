/*
 * Lists the system's printer names through Qt and picks one by an index that counts from 0.
 */
#include "PrinterList.h"

#include <QPrinterInfo>

namespace PrinterList {

QStringList systemPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

std::optional<QString> at(const QStringList &printers, int index)
{
    if (index < 0 || index >= printers.size())
        return std::nullopt;
    return printers[index];
}

} // namespace PrinterList
