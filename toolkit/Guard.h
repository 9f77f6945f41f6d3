// The one guard at every slot and event boundary of the screens. A silent
// abort ends the guarded operation without a message; any other error is shown
// in an error box, as the program's top-level handler does. Nothing is thrown
// back into Qt's own frames.
#pragma once

#include <QObject>
#include <functional>
#include <utility>

// Runs the operation; true when it ended normally.
bool RunGuarded(const std::function<void()> &operation) noexcept;

// Connects a signal to a function that runs under the guard.
template <typename Sender, typename Signal, typename Function>
QMetaObject::Connection ConnectGuarded(const Sender *sender, Signal signal, const QObject *context, Function function)
{
    return QObject::connect(sender, signal, context, [function = std::move(function)](auto &&...args) {
        RunGuarded([&] { function(std::forward<decltype(args)>(args)...); });
    });
}
