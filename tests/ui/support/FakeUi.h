#pragma once

// A scripted stand-in for the window layer's message boxes: it records every message
// and beep and answers with the button the test chose.
#include "platform/ui/Ui.h"

#include <QList>
#include <QStringList>

namespace kv::test {

class FakeUi : public Ui {
public:
    struct Message {
        QString text;
        MsgDlgType type;
        MsgDlgButtons buttons;
    };

    FakeUi() { Ui::setInstance(this); }
    ~FakeUi() override { Ui::setInstance(nullptr); }

    ModalResult messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override
    {
        messages.append({text, type, buttons});
        return nextAnswer;
    }
    void beep(int, int) override { ++beeps; }
    std::unique_ptr<ProgressView> createProgressView() override { return nullptr; }

    QStringList texts() const
    {
        QStringList result;
        for (const Message &message : messages)
            result << message.text;
        return result;
    }
    void clear()
    {
        messages.clear();
        beeps = 0;
    }

    QList<Message> messages;
    int beeps = 0;
    ModalResult nextAnswer = ModalResult::OK;
};

} // namespace kv::test
