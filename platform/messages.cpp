/*
 * Routes every message box and input box through one replaceable service: messages() returns the
 * installed service, or a fallback that prints to the standard error stream and answers with the
 * default button. setMessageService and ScopedMessageService both write the same global pointer,
 * so a guard puts back whatever was installed before it, including nothing. RecordingMessages
 * keeps each box it is shown and takes scripted answers and inputs from the front of its lists.
 */
#include "platform/messages.h"

#include <cstdio>

namespace vimago {
namespace {

// The answer of the box's default button.
MsgResult firstAnswer(MsgButtons b)
{
    // Maps each button set to the answer Enter would give: YesNoDefaultNo answers No, the other
    // Yes sets answer Yes, and Ok and OkCancel fall through to Ok.
    switch (b) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgResult::Yes;
    case MsgButtons::YesNoDefaultNo:
        return MsgResult::No;
    case MsgButtons::Ok:
    case MsgButtons::OkCancel:
        break;
    }
    return MsgResult::Ok;
}

class StderrMessages : public MessageService {
public:
    MsgResult show(MsgKind, const QString& title, const QString& text, MsgButtons b) override
    {
        // The colon is left out with an empty title, so an untitled message prints as its text
        // alone.
        std::fprintf(stderr, "%s%s%s\n", qPrintable(title), title.isEmpty() ? "" : ": ",
                     qPrintable(text));
        return firstAnswer(b);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
};

StderrMessages g_default;
MessageService* g_current = nullptr;

}  // namespace

MessageService& messages()
{
    return g_current ? *g_current : g_default;
}

void setMessageService(MessageService* service)
{
    g_current = service;
}

void showMessage(const QString& text, MsgKind kind, const QString& title)
{
    messages().show(kind, title, text, MsgButtons::Ok);
}

bool askYesNo(const QString& text, const QString& title)
{
    return messages().show(MsgKind::Confirmation, title, text, MsgButtons::YesNo) ==
           MsgResult::Yes;
}

MsgResult RecordingMessages::show(MsgKind kind, const QString& title, const QString& text,
                                  MsgButtons buttons)
{
    shown.push_back({kind, title, text, buttons});
    if (answers.empty())
        return firstAnswer(buttons);
    const MsgResult r = answers.front();
    answers.erase(answers.begin());
    return r;
}

std::optional<QString> RecordingMessages::input(const QString&, const QString& prompt,
                                                const QString&, bool)
{
    prompts << prompt;
    if (inputs.empty())
        return std::nullopt;
    std::optional<QString> r = std::move(inputs.front());
    inputs.erase(inputs.begin());
    return r;
}

QStringList RecordingMessages::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

// Each guard remembers the pointer it replaced, so nested guards must end in reverse order of
// creation for the right service to come back.
ScopedMessageService::ScopedMessageService(MessageService* s) : m_previous(g_current)
{
    g_current = s;
}

ScopedMessageService::~ScopedMessageService()
{
    g_current = m_previous;
}

}  // namespace vimago
