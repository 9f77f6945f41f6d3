// Pieces the administration screens share: the caption panel that stands in
// for a title bar, the six boxes of the administrative rights, and showing a
// screen inside the main window (bilingual controls come from Captioned).
#pragma once

#include "toolkit/Captioned.h"

#include <QString>
#include <QWidget>

class TvelCheckBox;
class TvelGroupBox;
class TvelPanel;

QWidget *CaptionPanel(QWidget *parent, const QString &english, const QString &arabic);

// The six administrative rights as check boxes (xGGAdd, xGGDelete,
// xGAddUser, xGDeleteUser, xGEditPerm, xGViewUserLog) in a group box.
class AdminRightsBoxes
{
public:
    explicit AdminRightsBoxes(QWidget *parent);

    TvelGroupBox *panel() const { return m_panel; }
    // Ticks the boxes of the rights in bits 0 to 5 of `features`.
    void setFeatures(int features);
    // The rights ticked, packed as in secUsers.Features.
    int features() const;
    void setEnabled(bool enabled);

    TvelCheckBox *boxes[6] = {};

private:
    TvelGroupBox *m_panel;
};

// Shows the screen inside the main window's work area (ShowNewScreen) when there is one,
// else as a window of its own; either way it is freed when it closes.
void ShowInMainWindow(QWidget *screen);
