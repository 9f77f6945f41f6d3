/*
 * Constructs the bound check box, whose behaviour comes from DataCheckBox and TvelCheckBox.
 */
#include "TveldbCheckBox.h"

TveldbCheckBox::TveldbCheckBox(QWidget *parent) : DataCheckBox<TvelCheckBox>(parent) {}
