/*
 * Joins TqalCheckBox's behaviour to DataCheckBox's field binding through the template base.
 */
#include "TqalDBCheckBox.h"

TqalDBCheckBox::TqalDBCheckBox(QWidget *parent) : DataCheckBox<TqalCheckBox>(parent) {}
