// The connection setup dialog's layout, captions and buttons.
#include "Setup_Connection.h"

#include "toolkit/Captioned.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelEdit.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelRadioButton.h"
#include "toolkit/VelDialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Lets the user choose between three kinds of connection, each a radio button with its own panel
// of fields. The constructor builds the panels and then calls fill(), which copies the present
// setup into the controls. Ok collects the controls through fields() and hands them to
// ConnectionSetup::Accept, which decides whether the dialog may close. The dialog itself keeps no
// copy of the values, so between opening and Ok the controls are their only holder.
TSetupConnection::TSetupConnection(TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("SetupConnection"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(this);
    // Creates one option with the panel it controls and returns the panel's form layout for the
    // rows. The option is passed as a reference to the pointer, so the member itself is set;
    // fill() and fields() rely on that.
    auto addPanel = [&](TvelRadioButton *&option, const QString &en, const QString &ar) {
        option = Captioned<TvelRadioButton>(this, en, ar);
        auto *panel = new QWidget(this);
        layout->addWidget(option);
        layout->addWidget(panel);
        option->setControl(panel);
        return new QFormLayout(panel);
    };
    // The box and its label are made children of the panel, not of the dialog, so they are enabled
    // and disabled together with it.
    auto edit = [&](TvelEdit *&box, QFormLayout *form, const QString &en, const QString &ar) {
        box = new TvelEdit(form->parentWidget());
        form->addRow(Captioned<TvelLabel>(form->parentWidget(), en, ar), box);
    };
    const QString tcpE = QStringLiteral("TCP port"), tcpA = QStringLiteral("منفذ TCP");
    const QString hostE = QStringLiteral("Host name"), hostA = QStringLiteral("الجهاز المضيف");
    QFormLayout *local = addPanel(rrLocal, QStringLiteral("Local machine"), QStringLiteral("الجهاز المحلي"));
    edit(xTCP1, local, tcpE, tcpA);
    QFormLayout *network = addPanel(rrNetwork, QStringLiteral("Network"), QStringLiteral("شبكة محلية"));
    edit(xTCP2, network, tcpE, tcpA);
    edit(xHost2, network, hostE, hostA);
    QFormLayout *web = addPanel(rrWeb, QStringLiteral("Internet"), QStringLiteral("إنترنت"));
    edit(xHTTP, web, QStringLiteral("HTTP port"), QStringLiteral("منفذ HTTP"));
    edit(xHost3, web, hostE, hostA);
    edit(xPath, web, QStringLiteral("Path"), QStringLiteral("المسار"));

    auto *buttons = new QHBoxLayout;
    btnOk = Captioned<TvelBitBtn>(this, QStringLiteral("Ok"), QStringLiteral("موافق"));
    btnCancel = Captioned<TvelBitBtn>(this, QStringLiteral("Cancel"), QStringLiteral("إهمال"));
    btnOk->setDefault(true);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TSetupConnection::okClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_form = new TvelForm(this, QStringLiteral("SetupConnection"));
    m_form->setCaption_e(QStringLiteral("Setup connection"));
    m_form->setCaption_a(QStringLiteral("إعداد الإتصالات"));
    m_form->setOptions(TvelForm::FoSavePosition);
    fill();
    // The size is fixed only after all rows and captions exist, since the size hint depends on
    // them.
    setFixedSize(sizeHint());
}

// All three panels are filled, not just the one in use, so switching the option shows the values
// held for that kind.
void TSetupConnection::fill()
{
    const ConnectionSetupFields f = ConnectionSetup::Fill(m_dm);
    xTCP1->setText(QString::number(f.tcpLocal));
    xTCP2->setText(QString::number(f.tcpNetwork));
    xHost2->setText(f.hostNetwork);
    xHTTP->setText(QString::number(f.httpWeb));
    xHost3->setText(f.hostWeb);
    xPath->setText(f.path);
    // Local is checked first and the real kind after it, so for coWeb the choice moves from
    // rrLocal to rrWeb. A kind that is neither coNetwork nor coWeb stays on local.
    rrLocal->setChecked(true); // every panel starts disabled but the checked one's
    (f.kind == coNetwork ? rrNetwork : f.kind == coWeb ? rrWeb : rrLocal)->setChecked(true);
}

// Reads every panel whatever the chosen kind, so values typed under another option are passed on
// as well.
ConnectionSetupFields TSetupConnection::fields() const
{
    ConnectionSetupFields f;
    f.kind = rrNetwork->isChecked() ? coNetwork : rrWeb->isChecked() ? coWeb : coLocal;
    // Spaces around the number are dropped, and text that is not a whole number becomes 0: " 211 "
    // gives 211, while an empty box or "21x" gives 0. The other two ports are read the same way.
    f.tcpLocal = xTCP1->text().trimmed().toInt();
    f.tcpNetwork = xTCP2->text().trimmed().toInt();
    f.hostNetwork = xHost2->text().trimmed();
    f.httpWeb = xHTTP->text().trimmed().toInt();
    f.hostWeb = xHost3->text().trimmed();
    f.path = xPath->text().trimmed();
    return f;
}

// When Accept refuses, its reason is shown and the dialog stays open with the input as typed, so
// the user can correct it and press Ok again.
void TSetupConnection::okClick()
{
    QString error;
    if (ConnectionSetup::Accept(m_dm, fields(), &error))
        accept();
    else
        ShowError(error);
}
