// The modal "SMS Sender" window: it requests one address with an HTTP GET
// and shows the answer page. A request that hangs ends after a time-out and
// says so; Ok closes the window at any moment and abandons a request still
// running.
#pragma once

#include <QDialog>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;
class TvelBitBtn;
class TvelForm;

class TFormShowWebURL : public QDialog
{
public:
    explicit TFormShowWebURL(QWidget *parent = nullptr);
    ~TFormShowWebURL() override;

    // Starts the request; the answer shows when it comes.
    void Navigate(const QUrl &address);
    // Whether the request has ended (answered, failed or timed out).
    bool Finished() const { return m_reply == nullptr && m_started; }

    // How long a request may take; tests shorten it.
    static int TimeoutMs();
    static void SetTimeoutMs(int ms);

    TvelForm *Fx = nullptr;
    QTextBrowser *WebBrowser1 = nullptr;
    TvelBitBtn *btnOk = nullptr;

private:
    void finished();
    void abandon();

    QNetworkAccessManager *m_network = nullptr;
    QNetworkReply *m_reply = nullptr;
    bool m_started = false;
};

// Opens the window on the address and waits until Ok; true on Ok.
bool ShowWebURL(const QUrl &address);
