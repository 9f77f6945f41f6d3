// Where the client's screens live: inside the main window's MDI area while a
// main window exists (a top-level window otherwise, as in tests of a single
// screen). The open procedures use OpenSingleScreen for list screens, which
// exist at most once, and ShowNewScreen for editors that open a new window
// at every call; CloseAllChildForms and the change of user read the screens
// through ScreensInMainWindow.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The main window sets its area when it is made and clears it when it goes.
void SetScreenArea(QMdiArea *area);
// The main window's area, null when there is none.
QMdiArea *ScreenArea();

// Shows a newly made screen inside the main window, at a size that shows its
// lists' columns and inside the window's work area; when it closes, the
// screen that was current as it opened takes the focus back.
void ShowNewScreen(QWidget *form);
// Widens the screen's frame, up to the work area, until each of its lists
// shows all its columns, and keeps the frame inside the work area.
void FitScreenFrame(QMdiSubWindow *frame);
// Shows the screen inside the main window's work area (ShowNewScreen) when
// there is one, else as a window of its own; either way it is freed when it
// closes.
void ShowInMainWindow(QWidget *screen);

// The single-screen rule: a window of that component name is brought to the
// front; otherwise `create` makes the screen (it may answer null, having
// refused), which gets the name when it has none and shows inside the main
// window. True when a screen of that name is open afterwards.
bool OpenSingleScreen(const QString &name, const std::function<QWidget *()> &create);

// Runs `action` each time the screen's frame in the main window becomes the
// active one again after its first activation: back from a screen it opened,
// or brought forward by the user. Nothing happens outside the main window.
void WhenReactivated(QWidget *screen, std::function<void()> action);

// The screens shown inside the main window, in the area's creation order.
QList<QWidget *> ScreensInMainWindow();
