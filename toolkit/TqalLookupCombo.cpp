// Construction defaults of the Qal lookup combo.
#include "TqalLookupCombo.h"

#include "VelFonts.h"

TqalCustomLookupCombo::TqalCustomLookupCombo(QWidget *parent) : LookupComboBase(parent)
{
    setFont(VelFonts::winFont(QStringLiteral("Tahoma"), 11));
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);
}
