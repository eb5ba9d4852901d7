/*
 * Moves dialog values to and from a list of named controls, without any window. A dialog describes
 * its fields once, in Exchange; ReadControls passes it a Reader that copies the fields out, and
 * WriteControls a Writer that copies matching values back in. MakeDialogData creates a dialog from
 * its class name, so the whole round trip can be driven by text.
 */
#include "view/dialog_data.h"

#include "view/dialogs.h"

namespace {

// Appends one entry per call, so the list follows the order in which Exchange visits the fields.
// The dialog's values are only read, although the interface passes them by mutable reference.
class Reader : public DataExchange {
public:
    ControlValues values;
    void Text(const std::string& name, std::string& value, int maxChars) override {
        values.push_back({name, ControlField::Kind::Text, maxChars, 0, value});
    }
    void Check(const std::string& name, int& value) override {
        values.push_back({name, ControlField::Kind::Check, 0, 0, value});
    }
    void Radio(const std::string& name, int& value, int buttons) override {
        values.push_back({name, ControlField::Kind::Radio, 0, buttons, value});
    }
};

// A control that is missing from the list, or whose value has the wrong type, leaves the dialog's
// field unchanged, so a partial list is enough.
class Writer : public DataExchange {
public:
    explicit Writer(const ControlValues& values) : m_values(values) {}
    void Text(const std::string& name, std::string& value, int maxChars) override {
        if (const ControlField* f = FindControl(m_values, name)) {
            // A maxChars of 0 means no limit; otherwise the text is cut as it is stored.
            if (const auto* text = std::get_if<std::string>(&f->value))
                value = maxChars > 0 ? LimitChars(*text, maxChars) : *text;
        }
    }
    void Check(const std::string& name, int& value) override { Number(name, value); }
    void Radio(const std::string& name, int& value, int) override { Number(name, value); }

private:
    void Number(const std::string& name, int& value) {
        if (const ControlField* f = FindControl(m_values, name)) {
            if (const int* n = std::get_if<int>(&f->value))
                value = *n;
        }
    }
    // Held by reference: the list must outlive the Writer, as it does within WriteControls.
    const ControlValues& m_values;
};

}  // namespace

ControlValues ReadControls(DialogData& dlg) {
    Reader reader;
    dlg.Exchange(reader);
    return reader.values;
}

void WriteControls(DialogData& dlg, const ControlValues& values) {
    Writer writer(values);
    dlg.Exchange(writer);
}

// Returns the first entry of that name, or nullptr. The pointer goes into the vector, so adding
// controls may invalidate it.
ControlField* FindControl(ControlValues& values, std::string_view name) {
    for (ControlField& f : values) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

const ControlField* FindControl(const ControlValues& values, std::string_view name) {
    for (const ControlField& f : values) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

// Builds names for repeated controls: "name" and 3 give "name[3]".
std::string IndexedName(const char* name, int index) {
    return std::string(name) + "[" + std::to_string(index) + "]";
}

// Characters, not bytes: a UTF-8 sequence counts as one character.
std::string LimitChars(const std::string& text, int maxChars) {
    int chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Only bytes that start a character are counted, and the cut falls just before the first
        // one too many. "año" limited to 2 stops at "o" and keeps the three bytes of "añ".
        if ((byte & 0xC0) != 0x80) {
            if (chars == maxChars)
                return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

// Names must match exactly, including case; an unknown one gives nullptr, which the caller has to
// check. A new dialog needs its own line here to be created by name.
std::unique_ptr<DialogData> MakeDialogData(std::string_view name) {
    if (name == "CScaleDlg")
        return std::make_unique<CScaleDlg>();
    if (name == "CConfirmDlg")
        return std::make_unique<CConfirmDlg>();
    if (name == "CFigureVisibilityDlg")
        return std::make_unique<CFigureVisibilityDlg>();
    if (name == "CFlightTimesDlg")
        return std::make_unique<CFlightTimesDlg>();
    if (name == "CFrameRateDlg")
        return std::make_unique<CFrameRateDlg>();
    if (name == "CGoToFrameDlg")
        return std::make_unique<CGoToFrameDlg>();
    if (name == "CSettingsDlg")
        return std::make_unique<CSettingsDlg>();
    if (name == "CAboutDlg")
        return std::make_unique<CAboutDlg>();
    return nullptr;
}
