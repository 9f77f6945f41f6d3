// The one notifier of changed reservations.
#include "client/billing/BookingNotices.h"

BookingNotices &BookingNotices::instance()
{
    static BookingNotices notices;
    return notices;
}

void NotifyBookingChanged()
{
    emit BookingNotices::instance().bookingChanged();
}
