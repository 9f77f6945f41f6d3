// TSettingPort: the small dialog that asks for the server's TCP and HTTP
// ports when the settings file holds none. OK with both fields filled keeps
// the numbers (the start-up stores them in section Port); an empty field is
// refused with "Please enter port numbers." and the dialog stays open.
#pragma once

#include "server/startup/ServerStartup.h"

#include <QDialog>

class TvelBitBtn;
class TvelEdit;
class TvelForm;

class TSettingPort : public QDialog
{
    Q_OBJECT
public:
    explicit TSettingPort(QWidget *parent = nullptr);

    TvelEdit *xTCP = nullptr;
    TvelEdit *xHTTP = nullptr;
    TvelBitBtn *btnOk = nullptr;
    TvelBitBtn *btnCancel = nullptr;

    // The ports typed, valid after OK.
    ServerPorts Ports() const { return m_ports; }
    // Shows the dialog modally: fills *ports and answers true on OK.
    static bool Ask(ServerPorts *ports);

private:
    void Button_Click();

    TvelForm *Fx = nullptr;
    ServerPorts m_ports;
};
