// The message service of the running programs: the toolkit's message form for
// the Vel boxes, a plain system box for the Qal and Zep boxes.
#pragma once

#include "MessageService.h"

class WidgetMessageService : public MessageService
{
public:
    MessageButton show(const MessageRequest &request) override;

private:
    MessageButton showSystemBox(const MessageRequest &request);
};
