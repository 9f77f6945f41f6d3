// The prompt dialog: asks the user for one text, whole number or decimal
// number under a caption and a prompt chosen by the caller. Screens call it
// through AskForText, AskForInteger and AskForFloat; the number prompts ask
// again until the answer lies between the given bounds or the user cancels.
#pragma once

#include <QDialog>

class TvelBitBtn;
class TvelEdit;
class TvelForm;
class TvelLabel;

class TFormAskFor : public QDialog
{
public:
    explicit TFormAskFor(QWidget *parent = nullptr);

    TvelForm *Fx = nullptr;
    TvelLabel *Prompt_1 = nullptr;
    TvelEdit *F1 = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

    bool AllowEmpty() const { return m_allowEmpty; }
    void setAllowEmpty(bool allow) { m_allowEmpty = allow; }

private:
    void btnOkClick();

    bool m_allowEmpty = false;
};

// True on Ok, the text then holds the answer; false on Cancel, the text unchanged.
bool AskForText(const QString &caption, const QString &prompt, QString &text, bool allowEmpty);
// True on Ok with a value in minimum..maximum, which is stored; false on Cancel.
// `typed`, when given, is what the user began typing before the prompt
// opened: the box starts with it, the cursor after it, so the next keys
// carry on typing.
bool AskForInteger(const QString &caption, const QString &prompt, int &value, int minimum, int maximum,
                   const QString &typed = QString());
bool AskForFloat(const QString &caption, const QString &prompt, double &value, double minimum, double maximum);
