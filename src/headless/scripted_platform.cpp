/*
 * Plays a scripted user: answers are queued per dialog name, and each dialog call takes the oldest
 * one for its name, turns it into a result and records the outcome. Messages, dialog ends, pane
 * texts and takeoff panel changes pass through one event path, which keeps their order across
 * kinds. A departure from the script goes to one fault routine, which may return, so its callers
 * carry on with a fallback result. Panels are plain state records that keep their field values
 * between calls, and leftovers of the script are reported at the end.
 */
#include "headless/scripted_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Gives an empty string both when no "path" value is present and when its value is not text, so an
// Ok answer can still yield an empty path.
std::string PathOf(const DialogAnswer& answer) {
    const ControlField* f = FindControl(answer.values, "path");
    const std::string* text = f ? std::get_if<std::string>(&f->value) : nullptr;
    return text ? *text : std::string();
}

}  // namespace

ScriptedPlatform::ScriptedPlatform() {
    // `tm_year` counts from 1900 and `tm_mon` from 0, so this is noon on 1 January 2001; a fixed
    // clock keeps runs repeatable.
    now.tm_year = 2001 - 1900;
    now.tm_mon = 0;
    now.tm_mday = 1;
    now.tm_hour = 12;
    now.tm_isdst = -1;
}

// Leftovers may call `onFault` from here, so whatever that function captures must outlive the
// platform.
ScriptedPlatform::~ScriptedPlatform() {
    CheckScriptUsed();
}

void ScriptedPlatform::Fault(const std::string& what) {
    if (!strict)
        return;
    if (onFault) {
        onFault(what);
        return;
    }
    std::fprintf(stderr, "scripted platform: %s\n", what.c_str());
    std::abort();
}

void ScriptedPlatform::CheckScriptUsed() {
    for (auto& [dialog, answers] : m_answers) {
        if (!answers.empty())
            Fault(std::to_string(answers.size()) + " answer(s) for " + dialog + " never asked for");
        // Emptied once reported, so a later check, such as the destructor's, does not report the
        // same answers again.
        answers.clear();
    }
    for (const std::string& text : m_expectedMessages)
        Fault("expected message never shown: " + text);
    m_expectedMessages.clear();
}

// Order is kept per dialog name only; the order in which different dialogs open is not checked.
void ScriptedPlatform::QueueAnswer(const std::string& dialog, DialogAnswer answer) {
    m_answers[dialog].push_back(std::move(answer));
}

// The controls are read now, so changing `values` after the call does not alter the queued answer.
void ScriptedPlatform::QueueAnswer(DialogData& values, DialogAnswer::Kind kind) {
    QueueAnswer(values.Name(), DialogAnswer{kind, ReadControls(values), {}});
}

void ScriptedPlatform::QueuePath(const std::string& dialog, bool ok, const std::string& path) {
    DialogAnswer answer{ok ? DialogAnswer::Ok : DialogAnswer::Cancel, {}, {}};
    answer.values.push_back({"path", ControlField::Kind::Text, 0, 0, path});
    QueueAnswer(dialog, std::move(answer));
}

void ScriptedPlatform::QueueColor(bool ok, ColorRef rgb) {
    DialogAnswer answer{ok ? DialogAnswer::Ok : DialogAnswer::Cancel, {}, {}};
    // Packed as 0xRRGGBB whatever the layout of ColorRef: red 0x12, green 0x34 and blue 0x56 give
    // 0x123456. It must stay an int, because ChooseColor ignores a value of another type.
    const int value = (RedOf(rgb) << 16) | (GreenOf(rgb) << 8) | BlueOf(rgb);
    answer.values.push_back({"rgb", ControlField::Kind::Check, 0, 0, value});
    QueueAnswer("Color", std::move(answer));
}

// An event goes to one place only: `shown` gets nothing while `onShown` is set. The `messages` and
// `dialogs` lists are filled either way.
void ScriptedPlatform::Emit(ShownEvent event) {
    if (onShown) {
        onShown(event);
    } else {
        shown.push_back(std::move(event));
    }
}

DialogAnswer ScriptedPlatform::NextAnswer(const std::string& dialog) {
    auto it = m_answers.find(dialog);
    if (it == m_answers.end() || it->second.empty()) {
        Fault(dialog + " opened with no answer queued");
        // Reached when faults are ignored or `onFault` returns; a default answer has kind Cancel.
        return DialogAnswer{};
    }
    DialogAnswer a = it->second.front();
    it->second.pop_front();
    return a;
}

void ScriptedPlatform::CheckOnly(const std::string& dialog, const DialogAnswer& answer,
                                 const char* control) {
    for (const ControlField& value : answer.values) {
        if (value.name != control)
            Fault("the answer for " + dialog + " names no control " + value.name);
    }
}

// The event goes out before the caller gets its result. RunDialog has already written the members
// by then, while the path dialogs set `path` only afterwards.
DialogResult ScriptedPlatform::Finish(const std::string& dialog, bool ok) {
    dialogs.push_back(dialog + (ok ? " ok" : " cancel"));
    ShownEvent event;
    event.kind = ShownEvent::Dialog;
    event.text = dialog;
    event.ok = ok;
    Emit(std::move(event));
    return ok ? DialogResult::Ok : DialogResult::Cancel;
}

// The controls start from the members, then OnInitDialog runs (it may
// change members, not the controls); on Ok the answered values go into the
// controls and the controls back into the members.
DialogResult ScriptedPlatform::RunDialog(DialogData& dlg) {
    const std::string name = dlg.Name();
    ControlValues controls = ReadControls(dlg);
    dlg.OnInitDialog(*this);
    // Taken after OnInitDialog, so a dialog opened in there uses its own answer first and is
    // recorded before this one.
    const DialogAnswer answer = NextAnswer(name);
    if (answer.kind == DialogAnswer::Close) {
        dlg.OnClose(*this);
        return Finish(name, false);
    }
    if (answer.kind != DialogAnswer::Ok)
        return Finish(name, false);
    for (const ControlField& value : answer.values) {
        if (ControlField* control = FindControl(controls, value.name))
            control->value = value.value;
        else
            Fault("the answer for " + name + " names no control " + value.name);
    }
    // Runs after the named values are in place, so it sees them and has the last word.
    if (answer.edit)
        answer.edit(controls);
    // If a member was 5 at opening and OnInitDialog made it 7, an Ok answer that leaves its
    // control alone writes 5 back; a Cancel leaves 7.
    WriteControls(dlg, controls);
    return Finish(name, true);
}

std::string ScriptedPlatform::FileDialog(const FileDialogOptions& options) {
    fileDialogs.push_back(options);
    const char* name = options.open ? "OpenFile" : "SaveFile";
    const DialogAnswer answer = NextAnswer(name);
    CheckOnly(name, answer, "path");
    const bool ok = answer.kind == DialogAnswer::Ok;
    Finish(name, ok);
    return ok ? PathOf(answer) : std::string();
}

// On anything but Ok, `path` keeps the caller's value.
bool ScriptedPlatform::OpenGraphicDialog(std::string& path, const std::string& folder) {
    graphicDialogFolders.push_back(folder);
    const DialogAnswer answer = NextAnswer("OpenGraphic");
    CheckOnly("OpenGraphic", answer, "path");
    const bool ok = answer.kind == DialogAnswer::Ok;
    Finish("OpenGraphic", ok);
    if (ok)
        path = PathOf(answer);
    return ok;
}

bool ScriptedPlatform::OpenVideoDialog(std::string& path, const std::string& folder) {
    videoDialogFolders.push_back(folder);
    const DialogAnswer answer = NextAnswer("OpenVideo");
    CheckOnly("OpenVideo", answer, "path");
    const bool ok = answer.kind == DialogAnswer::Ok;
    Finish("OpenVideo", ok);
    if (ok)
        path = PathOf(answer);
    return ok;
}

SaveChangesAnswer ScriptedPlatform::AskSaveChanges() {
    const char* name = "SaveChanges";
    auto it = m_answers.find(name);
    // Does not go through NextAnswer because the fallback differs: with nothing queued the answer
    // is No, not Cancel.
    DialogAnswer answer{DialogAnswer::No, {}, {}};
    if (it != m_answers.end() && !it->second.empty()) {
        answer = it->second.front();
        it->second.pop_front();
    } else {
        Fault(std::string(name) + " asked with no answer queued");
    }
    // Finish knows only ok and cancel, so No is recorded here with its own flag, `ok` staying
    // false.
    if (answer.kind == DialogAnswer::No) {
        dialogs.push_back(std::string(name) + " no");
        ShownEvent event;
        event.kind = ShownEvent::Dialog;
        event.text = name;
        event.no = true;
        Emit(std::move(event));
        return SaveChangesAnswer::No;
    }
    const bool ok = answer.kind == DialogAnswer::Ok;
    Finish(name, ok);
    return ok ? SaveChangesAnswer::Yes : SaveChangesAnswer::Cancel;
}

bool ScriptedPlatform::ChooseColor(ColorRef initial, ColorRef& chosen) {
    const DialogAnswer answer = NextAnswer("Color");
    CheckOnly("Color", answer, "rgb");
    const bool ok = answer.kind == DialogAnswer::Ok;
    Finish("Color", ok);
    if (!ok)
        return false;
    // Stands when the Ok answer carries no int "rgb"; on Cancel `chosen` is not touched.
    chosen = initial;
    if (const ControlField* f = FindControl(answer.values, "rgb")) {
        if (const int* v = std::get_if<int>(&f->value))
            chosen = MakeRgb((*v >> 16) & 0xFF, (*v >> 8) & 0xFF, *v & 0xFF);
    }
    return true;
}

void ScriptedPlatform::ShowMessage(const std::string& text, MessageIcon, const std::string&) {
    messages.push_back(text);
    ShownEvent event;
    event.kind = ShownEvent::Message;
    event.text = text;
    Emit(std::move(event));
    // Only the front is compared: with A then B announced, showing B first is a fault unless B is
    // allowed, and both stay pending. A text both announced and allowed uses up its announcement.
    if (!m_expectedMessages.empty() && m_expectedMessages.front() == text) {
        m_expectedMessages.pop_front();
    } else if (std::find(m_allowedMessages.begin(), m_allowedMessages.end(), text) ==
               m_allowedMessages.end()) {
        Fault("unexpected message box: " + text);
    }
}

int ScriptedPlatform::GetProfileInt(const std::string& section, const std::string& key,
                                    int defaultValue) {
    return profile.GetProfileInt(section, key, defaultValue);
}

void ScriptedPlatform::WriteProfileInt(const std::string& section, const std::string& key,
                                       int value) {
    profile.WriteProfileInt(section, key, value);
}

std::string ScriptedPlatform::GetProfileString(const std::string& section, const std::string& key,
                                               const std::string& defaultValue) {
    return profile.GetProfileString(section, key, defaultValue);
}

void ScriptedPlatform::WriteProfileString(const std::string& section, const std::string& key,
                                          const std::string& value) {
    profile.WriteProfileString(section, key, value);
}

void ScriptedPlatform::SetPaneText(int pane, const std::string& text) {
    if (pane < 0 || pane >= static_cast<int>(panes.size()))
        return;
    // Setting the text a pane already shows gives no event; panes start empty, so a first empty
    // text gives none either.
    if (panes[pane] == text)
        return;
    panes[pane] = text;
    ShownEvent event;
    event.kind = ShownEvent::Pane;
    event.pane = pane;
    event.text = text;
    Emit(std::move(event));
}

void ScriptedPlatform::InvalidateRect(const Rect& r, bool erase) {
    repaint.Add(r, erase);
}

void ScriptedPlatform::InvalidateAll(bool erase) {
    // Uses `client` as it stands at this call; a later change of it does not alter what was added.
    repaint.Add(client, erase);
}

// ---- panels ----

void ScriptedPlatform::EmitTakeoffPanel() {
    ShownEvent event;
    event.kind = ShownEvent::TakeoffPanel;
    event.visible = takeoff.visible;
    event.controls = takeoff.controls;
    Emit(std::move(event));
}

void ScriptedPlatform::SetControls(PanelState& state, ControlValues fields) {
    state.fields = std::move(fields);
    state.controls.clear();
    for (const ControlField& f : state.fields) {
        const std::string* text = std::get_if<std::string>(&f.value);
        // A field that is not text still adds an empty entry, so index i in `controls` matches
        // index i in `fields`.
        state.controls.push_back(text ? *text : std::string());
    }
}

bool ScriptedPlatform::PanelExists(PanelId panel) {
    return State(panel).exists;
}

void ScriptedPlatform::CreatePanel(PanelId panel, DialogData& data) {
    // The templates are visible: the window shows at creation, with the
    // members copied into its controls.
    PanelState& state = State(panel);
    state.exists = true;
    state.visible = true;
    ++state.created;
    // No event is sent at creation, not even for the takeoff panel; ShowPanel and UpdateData send
    // them.
    SetControls(state, ReadControls(data));
}

void ScriptedPlatform::ShowPanel(PanelId panel, bool show) {
    PanelState& state = State(panel);
    if (!state.exists)
        return;
    state.visible = show;
    // Sent even when the visibility did not change.
    if (panel == PanelId::TakeoffData)
        EmitTakeoffPanel();
}

void ScriptedPlatform::UpdateData(PanelId panel, DialogData& data, bool saveAndValidate) {
    PanelState& state = State(panel);
    if (!state.exists)
        return;
    if (saveAndValidate) {
        // Saving reads `fields`, not the texts in `controls`, so a script that imitates typing
        // must change `fields`.
        WriteControls(data, state.fields);
        return;
    }
    SetControls(state, ReadControls(data));
    if (panel == PanelId::TakeoffData)
        EmitTakeoffPanel();
}

// The fields and texts stay readable afterwards, but ShowPanel and UpdateData do nothing until
// CreatePanel runs again.
void ScriptedPlatform::DestroyPanel(PanelId panel) {
    PanelState& state = State(panel);
    state.exists = false;
    state.visible = false;
    ++state.destroyed;
}
