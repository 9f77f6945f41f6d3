// The "SMS Sender" window.
#include "client/billing/Show_WebURL.h"

#include "toolkit/DialogButtons.h"
#include "toolkit/TvelBitBtn.h"
#include "toolkit/TvelForm.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Fetches a web address and shows the answer in a window until the user presses Ok. Navigate
// starts the request, finished shows its result, and abandon drops a request that is no longer
// wanted. m_reply is the one request under way and is null when there is none. The time limit, in
// milliseconds, is shared by all windows and read when a request starts, so a change does not
// touch one already running.
int timeoutMs = 30000;

// The numbers are those passed to GetBiString: 1 while waiting, 2 for no answer in time, 3 before
// the text of another error.
const TxBiStrings &strings()
{
    static const TxBiStrings table{
        {1, QStringLiteral("جاري الإرسال..."), QStringLiteral("Sending...")},
        {2, QStringLiteral("لم يرد مزود الرسائل في الوقت المحدد."),
         QStringLiteral("The SMS gateway did not answer in time.")},
        {3, QStringLiteral("تعذر الاتصال بمزود الرسائل: "), QStringLiteral("The SMS gateway could not be reached: ")},
    };
    return table;
}

} // namespace

int TFormShowWebURL::TimeoutMs()
{
    return timeoutMs;
}

void TFormShowWebURL::SetTimeoutMs(int ms)
{
    timeoutMs = ms;
}

TFormShowWebURL::TFormShowWebURL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormShowWebURL"));
    // A dialog border without the system's buttons: only Ok closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // A click on a link in the answer must not replace the page shown.
    WebBrowser1->setOpenLinks(false);
    layout->addWidget(WebBrowser1, 1);
    btnOk = NewOkButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    layout->addLayout(TrailingButtons({btnOk}));
    Fx = new TvelForm(this);
    Fx->setBiStrings(strings());
    Fx->setCaption_e(QStringLiteral("SMS Sender"));
    Fx->setCaption_a(QStringLiteral("مرسل الرسائل"));
    Fx->setOptions(TvelForm::FoAutoCenter);
    connect(btnOk, &TvelBitBtn::Click, this, [this] {
        abandon();
        accept();
    });
    m_network = new QNetworkAccessManager(this);
    Fx->Loaded();
    resize(460, 300);
}

TFormShowWebURL::~TFormShowWebURL()
{
    abandon();
}

// An earlier request is dropped first, so its late answer cannot overwrite the new one.
void TFormShowWebURL::Navigate(const QUrl &address)
{
    abandon();
    m_started = true;
    WebBrowser1->setPlainText(Fx->GetBiString(1));
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, [this] { finished(); });
}

void TFormShowWebURL::finished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    const QByteArray body = reply->readAll();
    // Qt can report a passed transfer limit as a cancelled operation, so both errors count as a
    // timeout. The abort in abandon does not come here, as it disconnects first.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        WebBrowser1->setPlainText(Fx->GetBiString(2));
    else if (reply->error() != QNetworkReply::NoError && body.isEmpty())
        WebBrowser1->setPlainText(Fx->GetBiString(3) + reply->errorString());
    else if (reply->header(QNetworkRequest::ContentTypeHeader).toString().contains(QLatin1String("html")))
        WebBrowser1->setHtml(QString::fromUtf8(body));
    else
        WebBrowser1->setPlainText(QString::fromUtf8(body));
    // Deleted later because the reply is still sending the signal that led here.
    reply->deleteLater();
}

void TFormShowWebURL::abandon()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // Disconnected before abort, which itself sends finished and would otherwise show a
        // timeout message.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// True means only that the window was closed with Ok, even when it showed an error; it does not
// say that the request succeeded.
bool ShowWebURL(const QUrl &address)
{
    TFormShowWebURL form;
    form.Navigate(address);
    return form.exec() == QDialog::Accepted;
}
