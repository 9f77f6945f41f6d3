// The main window's start-up run as a person logs in: each login window
// that opens gets the next name and password typed into its boxes and
// Enter, as long as attempts are left.
#pragma once

#include "client/core/Client_Main_Form.h"
#include "client/core/Sec_Login.h"
#include "toolkit/TvelEdit.h"

#include <QApplication>
#include <QList>
#include <QTest>
#include <QTimer>
#include <utility>

namespace apptest {

// Runs the start-up of `form` with `attempts` (name, password) typed in turn.
inline void StartTypingLogins(TClientMainForm &form, QList<std::pair<QString, QString>> attempts)
{
    QTimer typist;
    typist.setInterval(5);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto *login = dynamic_cast<TSecLogin *>(QApplication::activeModalWidget());
        if (!login || !login->isVisible() || attempts.isEmpty() || !login->XPassword->text().isEmpty())
            return;
        const auto [name, password] = attempts.takeFirst();
        login->XUserName->setFocus();
        login->XUserName->selectAll(); // the name remembered from the last login
        QTest::keyClicks(login->XUserName, name);
        QTest::keyClicks(login->XPassword, password);
        QTest::keyClick(login->XPassword, Qt::Key_Return);
        // A refused attempt leaves the password typed: it is typed anew.
        if (login->isVisible())
            login->XPassword->clear();
    });
    typist.start();
    form.TimerTimer();
}

} // namespace apptest
