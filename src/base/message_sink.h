// Where the picture readers and the film module report to the user: a modal
// message box with one OK button.
#pragma once

#include <string>

enum class MessageIcon { None, Stop, Exclamation };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // `caption` empty means the program's default caption.
    virtual void ShowMessage(const std::string& text, MessageIcon icon,
                             const std::string& caption) = 0;
};
