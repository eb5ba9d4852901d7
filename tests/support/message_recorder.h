// A MessageSink that records the messages shown, in order, for tests and
// benchmarks of the picture readers and the film module.
#pragma once

#include <string>
#include <vector>

#include "base/message_sink.h"

struct ShownMessage {
    std::string text;
    MessageIcon icon;
    std::string caption;
};

class RecordingSink : public MessageSink {
public:
    std::vector<ShownMessage> shown;
    void ShowMessage(const std::string& text, MessageIcon icon,
                     const std::string& caption) override {
        shown.push_back({text, icon, caption});
    }
};
