// The client's program block.
#include "ClientProgram.h"

#include "ClientCommands.h"
#include "client/core/Client_Main_Form.h"
#include "client/core/DataModule.h"
#include "common/ui/ProgramIcon.h"
#include "platform/base/ProgramHome.h"
#include "toolkit/ToolkitStart.h"

#include <QApplication>
#include <QTextStream>

#include <exception>
#include <memory>

// Starts the client and keeps a main window running over a single data module. The program home,
// the toolkit and the screen commands are set up before the data module and the first window are
// made. Each pass of the loop builds a new window and runs the event loop; the restart code leads
// to another pass, and any other status becomes the exit status.
int RunMainWindows(TDM &dm, const std::function<void(TClientMainForm &)> &shown)
{
    for (;;) {
        auto mainForm = std::make_unique<TClientMainForm>(dm);
        mainForm->showMaximized();
        if (shown)
            shown(*mainForm);
        const int status = QApplication::exec();
        // Destroys the old window before the next pass builds its successor over the same data
        // module.
        mainForm.reset();
        if (status != TClientMainForm::RestartExitCode)
            return status;
    }
}

int RunClient(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("HalvoranClient"));
    QApplication::setApplicationDisplayName(QStringLiteral("HalvoranClient System"));
    SetProgramIcon(HalvoranProgram::Client);
    try {
        ProgramHome::init(QApplication::arguments(), QStringLiteral("HalvoranClient"));
        ToolkitStart::run();
        RegisterClientCommands();
        RegisterClientMainFormScreen();
        TDM dm;
        return RunMainWindows(dm);
    } catch (const std::exception &error) {
        QTextStream(stderr) << "HalvoranClient: " << QString::fromLocal8Bit(error.what()) << Qt::endl;
        return 1;
    }
}
