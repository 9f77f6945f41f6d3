// The port dialog.
#include "SettingPort.h"

#include "toolkit/DialogButtons.h"
#include "toolkit/Captioned.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"
#include "toolkit/VelDialogs.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QVBoxLayout>

// Asks for two port numbers in a frameless modal dialog and hands them back as a ServerPorts. The
// constructor lays out the two fields with starting values and wires the buttons; Ok goes through
// Button_Click, which stores the numbers before it accepts, while Cancel rejects directly. Ask
// wraps the whole exchange and copies the result out only after an accept.
TSettingPort::TSettingPort(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingPort"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(263, 181);
    setStyleSheet(QStringLiteral("QDialog { background: #F0F0F0; }"));
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);
    Fx->setCaption_a(QStringLiteral("ضبط مخرج TCP"));
    Fx->setCaption_e(QStringLiteral("Setting TCP Port"));
    Fx->BiStrings().Add(1, QStringLiteral("من فضلك أدخل أرقام المخارج."), QStringLiteral("Please enter port numbers."));

    auto *title = new TvelPanel(this);
    title->setCaption_a(QStringLiteral("إعداد الإتصالات"));
    title->setCaption_e(QStringLiteral("Port settings"));
    xTCP = new TvelEdit(this);
    xTCP->setObjectName(QStringLiteral("xTCP"));
    xTCP->setText(QStringLiteral("2013"));
    xHTTP = new TvelEdit(this);
    xHTTP->setObjectName(QStringLiteral("xHTTP"));
    xHTTP->setText(QStringLiteral("8080"));
    // Each validator has its own edit as parent and is deleted with it. Typed letters are refused.
    for (TvelEdit *edit : {xTCP, xHTTP})
        edit->setValidator(new QIntValidator(1, 65535, edit));
    btnOk = Captioned<TvelBitBtn>(this, QStringLiteral("Ok"), QStringLiteral("موافق"));
    btnCancel = Captioned<TvelBitBtn>(this, QStringLiteral("Cancel"), QStringLiteral("إهمال"));

    auto *fields = new QGridLayout;
    fields->addWidget(Captioned<TvelLabel>(this, QStringLiteral("TCP port"), QStringLiteral("مخرج TCP")), 0, 0);
    fields->addWidget(xTCP, 0, 1);
    fields->addWidget(Captioned<TvelLabel>(this, QStringLiteral("HTTP port"), QStringLiteral("مخرج HTTP")), 1, 0);
    fields->addWidget(xHTTP, 1, 1);
    auto *toolbar = TrailingButtons({btnOk, btnCancel});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addLayout(toolbar);

    connect(btnOk, &QPushButton::clicked, this, &TSettingPort::Button_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    xTCP->setFocus();
    Fx->Loaded();
}

void TSettingPort::Button_Click()
{
    if (xTCP->text().trimmed().isEmpty() || xHTTP->text().trimmed().isEmpty()) {
        // When both fields are empty the TCP field is the one passed along, as it is tested first.
        ShowError(Fx->GetBiString(1), xTCP->text().trimmed().isEmpty() ? xTCP : xHTTP);
        return;
    }
    // Both numbers are stored before accept() ends exec(), so Ask finds them ready. With the
    // starting texts untouched they are 2013 and 8080.
    m_ports.tcp = xTCP->text().trimmed().toInt();
    m_ports.http = xHTTP->text().trimmed().toInt();
    accept();
}

bool TSettingPort::Ask(ServerPorts *ports)
{
    TSettingPort dialog;
    // On Cancel the caller's *ports keeps its old value. The dialog lives on the stack, so its
    // ports can still be read after exec() returns.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *ports = dialog.Ports();
    return true;
}
