// What a dialog or panel exchanges with its controls. Each data class lists
// its members once, in Exchange: the Qt shell binds its widgets through it,
// the scripted platform keeps its controls through it, and the replay runner
// checks answer names against it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/profile_store.h"

// Visits the members of a dialog in the order its controls are laid out.
class DataExchange {
public:
    virtual ~DataExchange() = default;
    // An edit control's text; maxChars > 0 is the most characters it takes.
    virtual void Text(const std::string& name, std::string& value, int maxChars = 0) = 0;
    // A check box: 0 or 1.
    virtual void Check(const std::string& name, int& value) = 0;
    // A group of `buttons` radio buttons: the index checked, -1 for none.
    virtual void Radio(const std::string& name, int& value, int buttons) = 0;
};

class DialogData {
public:
    virtual ~DialogData() = default;
    // The class name, as replay scripts name the dialog ("CScaleDlg").
    virtual const char* Name() const = 0;
    virtual void Exchange(DataExchange& dx) = 0;
    // Runs after the members were copied into the controls.
    virtual bool OnInitDialog(ProfileStore&) { return true; }
    // The close box; the dialog then ends as Cancel does.
    virtual void OnClose(ProfileStore&) {}

protected:
    DialogData() = default;
    DialogData(const DialogData&) = default;
    DialogData& operator=(const DialogData&) = default;
};

// One control as a dialog's controls hold it.
struct ControlField {
    enum class Kind { Text, Check, Radio };
    std::string name;
    Kind kind = Kind::Text;
    int maxChars = 0;  // Text: 0 = no limit
    int buttons = 0;   // Radio
    std::variant<std::string, int> value;
};
using ControlValues = std::vector<ControlField>;

// The members of `dlg` as controls (copied at opening).
ControlValues ReadControls(DialogData& dlg);
// The controls back into the members (on Ok); a text longer than its control
// takes is cut as the control would cut it. Names not in `values` keep their
// member.
void WriteControls(DialogData& dlg, const ControlValues& values);
// The field named `name`, or null.
ControlField* FindControl(ControlValues& values, std::string_view name);
const ControlField* FindControl(const ControlValues& values, std::string_view name);
// "name[3]" for the members of an array.
std::string IndexedName(const char* name, int index);
// At most `maxChars` characters of a UTF-8 text.
std::string LimitChars(const std::string& text, int maxChars);

// A default instance of the modal dialog named `name`, or null when there is
// no such dialog data class.
std::unique_ptr<DialogData> MakeDialogData(std::string_view name);

// The two modeless result panels.
enum class PanelId { TakeoffData, MeasureResults };
