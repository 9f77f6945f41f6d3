// How a screen that changes a reservation elsewhere (an invoice made from it)
// tells the open reservation screens, so that they show its new state at
// once instead of when they are next read.
#pragma once

#include <QObject>

class BookingNotices : public QObject
{
    Q_OBJECT
public:
    static BookingNotices &instance();

signals:
    // A reservation's state changed on the server.
    void bookingChanged();
};

// Raises BookingNotices::bookingChanged.
void NotifyBookingChanged();
