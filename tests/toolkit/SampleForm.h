// A sample screen built the way the screens build theirs: a form with its
// manager Fx and one control of each bilingual kind, used by the form,
// language and screenshot tests.
#pragma once

#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelCheckBox.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelGroupBox.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/TvelSpeedButton.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

struct SampleForm
{
    explicit SampleForm(bool load = true);
    ~SampleForm();

    QWidget *form;
    TvelForm *fx;
    TvelPanel *title;
    TvelLabel *nameLabel;
    TvelLabel *englishOnly;
    TvelSpeedButton *save;
    TvelSpeedButton *print;
    TvelCheckBox *active;
    TvelGroupBox *group;
    TvelRadioButton *cash;
    QAction *deleteRow;
    QPointer<QWidget> guard;
};

QFont arabicFont();
QFont englishFont();
