// Records boxes and answers them from the prepared queue.
#include "RecordingMessageService.h"

#include "CoreNoticeBridge.h"

RecordingMessageService::RecordingMessageService()
{
    CoreNoticeBridge::install();
    // The service being replaced is kept for the destructor to put back, so nested recorders must
    // end in reverse order.
    m_previous = MessageService::install(this);
}

RecordingMessageService::~RecordingMessageService()
{
    MessageService::install(m_previous);
}

MessageButton RecordingMessageService::show(const MessageRequest &request)
{
    m_shown.append(request);
    // A queued answer serves one box: with a single No queued, the second box gets its default.
    return m_answers.isEmpty() ? request.defaultButton : m_answers.dequeue();
}

QString RecordingMessageService::lastText() const
{
    return m_shown.isEmpty() ? QString() : m_shown.last().text;
}
