// The toolkit's four message boxes in the user's language, and the refusal
// every screen uses: ShowErrorAbort shows why and then aborts silently. All of
// them go through MessageService.
//
// The optional focus target receives the focus after the box: a widget is
// focused; a dataset field moves the focus to the control that shows it (an
// edit, or the grid that selects the field's column); any other object is
// asked to run its slot "focusControl()". Errors while focusing are ignored.
#pragma once

#include <QString>
#include <cstddef>

class Field;
class QObject;

class FocusTarget
{
public:
    FocusTarget(std::nullptr_t = nullptr) {}
    FocusTarget(QObject *object) : m_object(object) {}
    FocusTarget(Field *field) : m_field(field) {}
    QObject *object() const { return m_object; }
    Field *field() const { return m_field; }

private:
    QObject *m_object = nullptr;
    Field *m_field = nullptr;
};

void ShowMsg(const QString &text, FocusTarget focus = {});
// Shows nothing at all for the text "Operation aborted" (any case).
void ShowError(const QString &text, FocusTarget focus = {});
[[noreturn]] void ShowErrorAbort(const QString &text, FocusTarget focus = {});
// Asks the text followed by "Are you sure?"; true on Yes.
bool Sure(const QString &text, bool defaultYes);
// Asks the text as it is; true on Yes.
bool SelectYes(const QString &text, bool defaultYes);

// Moves the focus as the boxes do after they close.
void FocusAfterBox(FocusTarget focus);
