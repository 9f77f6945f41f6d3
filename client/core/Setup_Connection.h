// TSetupConnection: the modal dialog the start-up offers while no connection
// can be made. One option per connection kind, each enabling only its own
// panel of boxes; Ok tries the chosen connection and stores it, a failed try
// shows its reason and keeps the dialog open. The work is ConnectionSetup's.
#pragma once

#include "ConnectionSetup.h"

#include <QDialog>

class TvelBitBtn;
class TvelEdit;
class TvelForm;
class TvelRadioButton;

class TSetupConnection : public QDialog
{
    Q_OBJECT
public:
    explicit TSetupConnection(TDM &dm, QWidget *parent = nullptr);

    TvelRadioButton *rrLocal = nullptr;
    TvelRadioButton *rrNetwork = nullptr;
    TvelRadioButton *rrWeb = nullptr;
    TvelEdit *xTCP1 = nullptr;
    TvelEdit *xTCP2 = nullptr;
    TvelEdit *xHost2 = nullptr;
    TvelEdit *xHTTP = nullptr;
    TvelEdit *xHost3 = nullptr;
    TvelEdit *xPath = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

    // The boxes as the user left them.
    ConnectionSetupFields fields() const;

private:
    void fill();
    void okClick();

    TDM &m_dm;
    TvelForm *m_form = nullptr;
};
