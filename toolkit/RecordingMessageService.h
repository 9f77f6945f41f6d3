// Test double of the message service: installs itself while it lives, records
// every box asked for and answers from a queue of prepared answers (the box's
// default button when the queue is empty). Other libraries' tests use it to
// read what a screen would have told the user. The notices of the
// non-visual toolkit units (CoreNotice) reach it too.
#pragma once

#include "MessageService.h"

#include <QQueue>

class RecordingMessageService : public MessageService
{
public:
    RecordingMessageService();
    ~RecordingMessageService() override;
    RecordingMessageService(const RecordingMessageService &) = delete;
    RecordingMessageService &operator=(const RecordingMessageService &) = delete;

    MessageButton show(const MessageRequest &request) override;

    // Answers the next box with this button (Yes, No, Ok, Cancel).
    void queueAnswer(MessageButton answer) { m_answers.enqueue(answer); }

    const QList<MessageRequest> &shown() const { return m_shown; }
    int count() const { return int(m_shown.size()); }
    // Text of the last box, empty when none was shown.
    QString lastText() const;
    const MessageRequest &last() const { return m_shown.last(); }
    void clear() { m_shown.clear(); }

private:
    MessageService *m_previous = nullptr;
    QList<MessageRequest> m_shown;
    QQueue<MessageButton> m_answers;
};
