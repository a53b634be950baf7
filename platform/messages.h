#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vimago {

// Modal message boxes and input boxes go through this interface, so the logic that asks
// runs without a screen. The programs install a widget-based service; tests install
// RecordingMessages.
// Plain: a box without an icon.
enum class MsgKind { Information, Warning, Error, Confirmation, Plain };
// YesNoDefaultNo: Yes and No with No the default button (Enter answers No).
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
enum class MsgResult { Ok, Cancel, Yes, No };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MsgResult show(MsgKind kind, const QString& title, const QString& text,
                           MsgButtons buttons) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> input(const QString& title, const QString& prompt,
                                         const QString& initial, bool password) = 0;
};

// The service in use; until one is installed, messages go to the standard error stream
// and questions get their first answer (Ok or Yes; inputs are cancelled).
MessageService& messages();
// Installs a service (nullptr restores the default); the caller keeps ownership.
void setMessageService(MessageService* service);

// Shorthands.
void showMessage(const QString& text, MsgKind kind = MsgKind::Information,
                 const QString& title = QString());
bool askYesNo(const QString& text, const QString& title = QString());

// Records every message and answers from a script (default: the default button, inputs from
// `inputs`).
class RecordingMessages : public MessageService {
public:
    struct Shown {
        MsgKind kind;
        QString title;
        QString text;
        MsgButtons buttons;
    };
    std::vector<Shown> shown;
    std::vector<MsgResult> answers;          // taken from the front; empty -> default button
    std::vector<std::optional<QString>> inputs;  // taken from the front; empty -> nullopt
    QStringList prompts;

    MsgResult show(MsgKind kind, const QString& title, const QString& text,
                   MsgButtons buttons) override;
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& initial, bool password) override;
    QStringList texts() const;
};

// Installs a service for the lifetime of the guard.
class ScopedMessageService {
public:
    explicit ScopedMessageService(MessageService* s);
    ~ScopedMessageService();
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;

private:
    MessageService* m_previous;
};

}  // namespace vimago
