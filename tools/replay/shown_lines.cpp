/*
 * Turns one recorded event into a single output line; free text passes through QuoteText, so a
 * line feed inside it cannot split the line, while a dialog's name goes in unquoted.
 */
#include "replay/shown_lines.h"

#include "replay/text_quote.h"

std::string ShownLine(const ShownEvent& event) {
    switch (event.kind) {
        case ShownEvent::Message:
            return "message " + QuoteText(event.text);
        case ShownEvent::Dialog:
            // `ok` is tested before `no`; with neither set the line says cancel.
            return "dialog " + event.text + (event.ok ? " ok" : event.no ? " no" : " cancel");
        case ShownEvent::Pane:
            return "pane " + std::to_string(event.pane) + " " + QuoteText(event.text);
        case ShownEvent::TakeoffPanel: {
            std::string line =
                std::string("panel TakeoffData ") + (event.visible ? "shown" : "hidden");
            for (const std::string& control : event.controls) {
                line += ' ';
                line += QuoteText(control);
            }
            return line;
        }
    }
    return std::string();
}
