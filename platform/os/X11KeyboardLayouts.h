// Keyboard layouts on an X11 display: the Arabic and English layouts are XKB
// groups of the core keyboard, found by their group names ("Arabic...",
// "English..."), and activating a layout locks its group.
#pragma once

#include "KeyboardLayouts.h"

#include <memory>

class X11KeyboardLayouts : public KeyboardLayouts
{
public:
    // The layouts of the program's X11 display, or nullptr when the program
    // does not run on X11 or the display lacks the Arabic or English group.
    static std::unique_ptr<X11KeyboardLayouts> open();
    ~X11KeyboardLayouts() override;

    bool activate(const QString &layoutName, QString *error = nullptr) override;
    QString active() const override { return m_active; }

    // The group index of a language among XKB group names, -1 when none.
    static int groupOf(const QStringList &groupNames, Language language);

private:
    X11KeyboardLayouts(void *display, int arabicGroup, int englishGroup);

    void *m_display;
    int m_arabicGroup;
    int m_englishGroup;
    QString m_active;
};
