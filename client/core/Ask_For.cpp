/*
 * Builds one small modal dialog and runs it for three kinds of answer: text, whole number and
 * decimal number. Each AskFor function gets a form from newAskFor, seeds the edit box with the
 * caller's present value and runs the dialog. The caller's variable is written only after an
 * accepted answer, so a cancel leaves it as it was. An empty box is refused in the Ok click
 * itself, while the range is checked after the dialog has closed, and a number out of range opens
 * the same form again.
 */
#include "Ask_For.h"

#include "platform/base/SilentAbort.h"
#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/VelDialogs.h"

#include <QApplication>
#include <QVBoxLayout>

#include <memory>

namespace {

const TxBiStrings &askForStrings()
{
    // Number 1 is shown by btnOkClick for an empty box, number 2 by outOfRange, which fills in @1
    // and @2. Both languages must keep these two marks.
    static const TxBiStrings strings{
        {1, QStringLiteral("من فضلك أدخل البيانات المطلوبة أو إضغط مفتاح [إهمال]."),
         QStringLiteral("Please enter specified data or press [Cancel] button.")},
        {2, QStringLiteral("القيمة المدخلة غير صحيحة. من فضلك أدخل رقم بين @1 و @2."),
         QStringLiteral("Incorrect number. Please enter number between @1 and @2.")},
    };
    return strings;
}

// The caller passes text already in the right language, so it goes into both language slots. The
// form's constructor has already run Fx->Loaded(), hence the window title and the label are also
// set directly.
std::unique_ptr<TFormAskFor> newAskFor(const QString &caption, const QString &prompt)
{
    auto form = std::make_unique<TFormAskFor>(QApplication::activeWindow());
    form->Fx->setCaption_a(caption);
    form->Fx->setCaption_e(caption);
    form->setWindowTitle(caption);
    form->Prompt_1->setCaption_a(prompt);
    form->Prompt_1->setCaption_e(prompt);
    form->Prompt_1->setText(prompt);
    return form;
}

QString outOfRange(const TFormAskFor &form, const QString &minimum, const QString &maximum)
{
    // With bounds 1 and 12 the English text ends in "between 1 and 12."
    QString text = form.Fx->GetBiString(2);
    text.replace(QStringLiteral("@1"), minimum);
    text.replace(QStringLiteral("@2"), maximum);
    return text;
}

} // namespace

TFormAskFor::TFormAskFor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAskFor"));
    auto *layout = new QVBoxLayout(this);
    Prompt_1 = new TvelLabel(this);
    Prompt_1->setObjectName(QStringLiteral("Prompt_1"));
    F1 = new TvelEdit(this);
    F1->setObjectName(QStringLiteral("F1"));
    btnOk = NewOkButton(this);
    btnCancel = NewCancelButton(this);
    layout->addWidget(Prompt_1);
    layout->addWidget(F1);
    layout->addLayout(TrailingButtons({btnOk, btnCancel}));

    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter | TvelForm::FoSavePosition);
    Fx->setBiStrings(askForStrings());
    // The check runs in the click, so Enter (which clicks) is checked too.
    connect(btnOk, &TvelBitBtn::Click, this, [this] { btnOkClick(); });
    connect(btnCancel, &TvelBitBtn::Click, this, &QDialog::reject);
    Fx->Loaded();
}

void TFormAskFor::btnOkClick()
{
    F1->setFocus();
    // accept() follows without an else, so the refusal relies on ShowErrorAbort leaving this
    // method. The number prompts do not call setAllowEmpty, so for them an empty box is refused
    // here as well.
    if (!m_allowEmpty && F1->IsEmpty())
        ShowErrorAbort(Fx->GetBiString(1), F1);
    accept();
}

bool AskForText(const QString &caption, const QString &prompt, QString &text, bool allowEmpty)
{
    auto form = newAskFor(caption, prompt);
    form->setAllowEmpty(allowEmpty);
    form->F1->setText(text);
    if (form->exec() != QDialog::Accepted)
        return false;
    text = form->F1->text();
    return true;
}

// The bounds are inclusive. With bounds 1 to 12 and a value of 5, the answer 40 brings the error,
// and the box then opens again with 5, because value is not touched until an answer fits. The
// typed text seeds the first round only.
bool AskForInteger(const QString &caption, const QString &prompt, int &value, int minimum, int maximum,
                   const QString &typed)
{
    auto form = newAskFor(caption, prompt);
    form->F1->setDataEntry(TxDataEntry::DeInteger);
    for (bool first = true;; first = false) {
        if (first && !typed.isEmpty()) {
            form->F1->setText(typed);
            // A selected text would be replaced by the next key. If typed is "4", the cursor
            // stands after it and a following 2 makes 42.
            form->F1->deselect();
            form->F1->setCursorPosition(int(typed.size()));
        } else {
            form->F1->setAsInteger(value);
        }
        if (form->exec() != QDialog::Accepted)
            return false;
        const int answer = form->F1->AsInteger();
        if (minimum <= answer && answer <= maximum) {
            value = answer;
            return true;
        }
        ShowError(outOfRange(*form, QString::number(minimum), QString::number(maximum)));
    }
}

bool AskForFloat(const QString &caption, const QString &prompt, double &value, double minimum, double maximum)
{
    auto form = newAskFor(caption, prompt);
    form->F1->setDataEntry(TxDataEntry::DeFloat);
    for (;;) {
        // Each round starts again from the caller's value, so a refused answer is not offered a
        // second time.
        form->F1->setAsFloat(value);
        if (form->exec() != QDialog::Accepted)
            return false;
        const double answer = form->F1->AsFloat();
        if (minimum <= answer && answer <= maximum) {
            value = answer;
            return true;
        }
        ShowError(outOfRange(*form, QString::number(minimum), QString::number(maximum)));
    }
}
