#pragma once
#include "platform/messages.h"

namespace vimago {

// The message service the programs install: QMessageBox and QInputDialog over the active
// window. An empty title shows the application's name.
class WidgetMessages : public MessageService {
public:
    MsgResult show(MsgKind kind, const QString& title, const QString& text,
                   MsgButtons buttons) override;
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& initial, bool password) override;
};

}  // namespace vimago
