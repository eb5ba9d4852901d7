/*
 * Turns the text of a scripted dialog answer into typed control values and refuses what the dialog
 * could not hold. ParseDialogAnswer first handles SaveChanges, Color and the file dialogs, which
 * take one fixed member or none; for other names it looks members up among the controls read from
 * the dialog's own data. Two helpers turn text into numbers, and a refusal leaves through Fail
 * with its message.
 */
#include "replay/answer_parser.h"

#include <cstdlib>

namespace {

// strtol pins an overflowing number to the ends of long, which the range test then refuses, so
// errno need not be read. `out` is set only on success.
bool ParseInt(const std::string& text, int& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || v < -1000000000L || v > 1000000000L)
        return false;
    out = static_cast<int>(v);
    return true;
}

// The length is tested first, so 0xFF80 is refused rather than read as a shorter number; 0xFF8000
// gives 16744448.
bool ParseColor(const std::string& text, int& out) {
    if (text.size() != 8 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str() + 2, &end, 16);
    if (end == nullptr || *end != '\0')
        return false;
    out = static_cast<int>(v & 0xFFFFFF);
    return true;
}

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
    return false;
}

}  // namespace

bool IsKnownDialog(const std::string& d) {
    return MakeDialogData(d) != nullptr || d == "OpenFile" || d == "SaveFile" ||
           d == "OpenGraphic" || d == "OpenVideo" || d == "Color" || d == "SaveChanges";
}

bool ParseDialogAnswer(const std::string& dialog, DialogAnswer::Kind kind,
                       const std::vector<std::pair<std::string, std::string>>& values,
                       DialogAnswer& answer, std::string* error) {
    // What the caller's answer held is dropped first. A refusal further down can leave some values
    // behind, so use the answer only on true.
    answer = DialogAnswer{kind, {}, {}};
    if (kind == DialogAnswer::No && dialog != "SaveChanges")
        return Fail(error, "only SaveChanges is answered no");
    if (dialog == "SaveChanges") {
        if (!values.empty())
            return Fail(error, "SaveChanges takes no values");
        return true;
    }
    if (dialog == "Color") {
        for (const auto& [member, value] : values) {
            int rgb = 0;
            if (member != "rgb")
                return Fail(error, "Color takes only rgb=, not " + member);
            if (!ParseColor(value, rgb))
                return Fail(error, "rgb takes 0xRRGGBB, not " + value);
            answer.values.push_back({"rgb", ControlField::Kind::Check, 0, 0, rgb});
        }
        return true;
    }
    if (dialog == "OpenFile" || dialog == "SaveFile" || dialog == "OpenGraphic" ||
        dialog == "OpenVideo") {
        for (const auto& [member, value] : values) {
            if (member != "path")
                return Fail(error, "file dialogs take only path=, not " + member);
            answer.values.push_back({"path", ControlField::Kind::Text, 0, 0, value});
        }
        return true;
    }
    std::unique_ptr<DialogData> data = MakeDialogData(dialog);
    if (!data)
        return Fail(error, "unknown dialog " + dialog);
    const ControlValues fields = ReadControls(*data);
    for (const auto& [member, value] : values) {
        const ControlField* field = FindControl(fields, member);
        if (field == nullptr)
            return Fail(error, dialog + " has no member " + member);
        // The copy keeps the control's kind and button count; only its value is replaced.
        ControlField typed = *field;
        if (field->kind == ControlField::Kind::Text) {
            typed.value = value;
        } else {
            int n = 0;
            // A radio group of 3 buttons takes -1 to 2; the other controls that reach this branch
            // take 0 or 1.
            const int low = field->kind == ControlField::Kind::Radio ? -1 : 0;
            const int high = field->kind == ControlField::Kind::Radio ? field->buttons - 1 : 1;
            if (!ParseInt(value, n) || n < low || n > high)
                return Fail(error, member + " takes 0 or 1");
            typed.value = n;
        }
        answer.values.push_back(std::move(typed));
    }
    return true;
}
