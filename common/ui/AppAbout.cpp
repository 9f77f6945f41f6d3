// The About box.
#include "AppAbout.h"

#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"

#include <QFont>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

const char systemNameA[] = "نظام حسابات المرضى والعيادات";
const char systemNameE[] = "Halvoran System";

TvelLabel *nameLabel(QWidget *parent)
{
    auto *l = new TvelLabel(parent);
    l->setCaption_a(QString::fromUtf8(systemNameA));
    l->setCaption_e(QString::fromUtf8(systemNameE));
    return l;
}

} // namespace

TAppAbout::TAppAbout(const QString &version, QWidget *parent) : QDialog(parent), StrVer(version)
{
    setObjectName(QStringLiteral("AppAbout"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(592, 456);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);

    auto *caption = new TvelPanel(this);
    caption->setCaption_a(QStringLiteral("معلومات"));
    caption->setCaption_e(QStringLiteral("About"));
    xappName = nameLabel(this);
    QFont large = xappName->font();
    large.setPointSize(20);
    large.setBold(true);
    xappName->setFont(large);
    LVer = new TvelLabel(this);
    LVer->setCaption_a(QStringLiteral("الإصدار: ") + StrVer);
    LVer->setCaption_e(QStringLiteral("Ver: ") + StrVer);
    Info1 = nameLabel(this);
    btnOk = new TvelBitBtn(this);
    btnOk->setCaption_a(QStringLiteral("موافق"));
    btnOk->setCaption_e(QStringLiteral("Ok"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = TrailingButtons({btnOk});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addStretch();
    layout->addWidget(xappName, 0, Qt::AlignHCenter);
    layout->addWidget(LVer, 0, Qt::AlignHCenter);
    layout->addWidget(Info1, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addLayout(buttons);
    Fx->Loaded();
}

void TAppAbout::ShowAppAbout(const QString &version)
{
    TAppAbout box(version);
    box.exec();
}
