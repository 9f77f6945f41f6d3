// Holds the installed message service and falls back to the widget service.
#include "MessageService.h"

#include "WidgetMessageService.h"

namespace {
MessageService *installedService = nullptr;
}

MessageService &MessageService::current()
{
    if (installedService)
        return *installedService;
    static WidgetMessageService widgetService;
    return widgetService;
}

MessageService *MessageService::install(MessageService *service)
{
    MessageService *previous = installedService;
    installedService = service;
    return previous;
}
