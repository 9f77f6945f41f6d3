// The six boxes of the administrative rights, which the group and user
// editors share (the caption panel and showing a screen inside the main
// window are the screen kit's, client/core/CaptionPanel and ScreenHost).
#pragma once

#include <QWidget>

class TvelCheckBox;
class TvelGroupBox;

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
