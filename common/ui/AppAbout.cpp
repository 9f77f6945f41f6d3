// The About box.
#include "AppAbout.h"

#include "ProgramIcon.h"

#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"
#include "toolkit/TvelLabel.h"
#include "toolkit/TvelPanel.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// Both names are kept as UTF-8 bytes and must be decoded with fromUtf8; reading them as Latin-1
// would garble the Arabic one.
const char systemNameA[] = "نظام حسابات المرضى والعيادات";
const char systemNameE[] = "Halvoran System";

// Makes a label holding the system name in both languages. The box uses it twice, for the large
// title and for the plain line under the version, so the two can't differ in wording.
TvelLabel *nameLabel(QWidget *parent)
{
    auto *l = new TvelLabel(parent);
    l->setCaption_a(QString::fromUtf8(systemNameA));
    l->setCaption_e(QString::fromUtf8(systemNameE));
    l->setTransparent(true);
    return l;
}

// One of the maker's notice lines, centred and wrapped within the box.
TvelLabel *noticeLabel(QWidget *parent, const char *name, const char *english, const char *arabic)
{
    auto *l = new TvelLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setCaption_e(QString::fromUtf8(english));
    l->setCaption_a(QString::fromUtf8(arabic));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter);
    l->setTransparent(true);
    return l;
}

} // namespace

// Builds the whole box in one go: the frame, the widgets from top to bottom, then the layout that
// places them. StrVer is set before the body runs because the version captions read it.
TAppAbout::TAppAbout(const QString &version, QWidget *parent) : QDialog(parent), StrVer(version)
{
    setObjectName(QStringLiteral("AppAbout"));
    // Without a window frame there is no system title bar, so the caption panel below takes its
    // place.
    setWindowFlag(Qt::FramelessWindowHint);
    resize(592, 456);
    Fx = new TvelForm(this);
    Fx->setOptions(TvelForm::FoAutoCenter);

    auto *caption = new TvelPanel(this);
    caption->setCaption_a(QStringLiteral("معلومات"));
    caption->setCaption_e(QStringLiteral("About"));
    caption->setObjectName(QStringLiteral("pnCaption"));
    caption->setFixedHeight(28);
    xappName = nameLabel(this);
    // The name in a large font in either language.
    QFont largeE = xappName->Font_e(), largeA = xappName->Font_a();
    // The fonts are copies, so enlarging them changes nothing on the label until both are set back
    // after the loop.
    for (QFont *large : {&largeE, &largeA}) {
        large->setPointSize(20);
        large->setBold(true);
    }
    xappName->setFont_e(largeE);
    xappName->setFont_a(largeA);
    LVer = new TvelLabel(this);
    LVer->setTransparent(true);
    LVer->setCaption_a(QStringLiteral("الإصدار: ") + StrVer);
    LVer->setCaption_e(QStringLiteral("Ver: ") + StrVer);
    Info1 = nameLabel(this);
    // The program's own picture above its name.
    Logo = new QLabel(this);
    Logo->setObjectName(QStringLiteral("Logo"));
    // The application's window icon wins; the client program's icon stands in when none has been
    // set, so the picture isn't left blank for that reason.
    const QIcon icon =
        QApplication::windowIcon().isNull() ? ProgramIcon(HalvoranProgram::Client) : QApplication::windowIcon();
    // 96 by 96 is an upper limit: QIcon may return a smaller pixmap but doesn't enlarge one.
    Logo->setPixmap(icon.pixmap(QSize(96, 96)));
    Info2 = noticeLabel(this, "Info2",
                        "Patient files, invoices and vouchers, appointments, the laboratory, radiology and dental "
                        "laboratory, company claims and reports of a medical centre with several clinics.",
                        "ملفات المرضى والفواتير والسندات والحجوزات والمختبر والأشعة ومعمل الأسنان ومطالبات "
                        "الشركات وتقارير مركز طبي متعدد العيادات.");
    Info3 = noticeLabel(this, "Info3", "© Halvoran. All rights reserved.", "© Halvoran. جميع الحقوق محفوظة.");
    Info4 = noticeLabel(this, "Info4", "Support and sales: the supplier who installed the system at your centre.",
                        "الدعم الفني والمبيعات: الجهة التي قامت بتركيب النظام في مركزكم.");
    btnOk = new TvelBitBtn(this);
    btnOk->setCaption_a(QStringLiteral("موافق"));
    btnOk->setCaption_e(QStringLiteral("Ok"));
    // Accepting the dialog ends the exec call in ShowAppAbout.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = TrailingButtons({btnOk});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    // This stretch and the one after the notices share the spare height equally, which keeps the
    // text block midway between the caption and the button.
    layout->addStretch();
    layout->addWidget(Logo, 0, Qt::AlignHCenter);
    layout->addWidget(xappName, 0, Qt::AlignHCenter);
    layout->addWidget(LVer, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(Info1, 0, Qt::AlignHCenter);
    // The notices are added without an alignment so that they take the full width and wrap within
    // it; the items above keep their own width and are centred.
    layout->addWidget(Info2);
    layout->addSpacing(12);
    layout->addWidget(Info3);
    layout->addWidget(Info4);
    layout->addStretch();
    layout->addLayout(buttons);
    // Runs last, once every widget and the layout are in place.
    Fx->Loaded();
}

void TAppAbout::ShowAppAbout(const QString &version)
{
    // The box lives on the stack and exec blocks until it is closed, so its child widgets are
    // freed on return. The dialog's result is not used.
    TAppAbout box(version);
    box.exec();
}
