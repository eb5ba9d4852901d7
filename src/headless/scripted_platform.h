// The Platform of the tests and the replay runner, with no window: it plays
// queued dialog answers and records what the user would have seen, in order.
// Strict unless told otherwise: whatever the script did not foresee is a
// fault (`strict`); the replay runner is not.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "headless/memory_profile.h"
#include "view/dialogs.h"
#include "view/platform.h"
#include "view/repaint_queue.h"

// How a dialog ends. Close is the close box (the dialog's OnClose runs, then
// it ends as Cancel); No only answers the unsaved-work question
// ("SaveChanges"). File dialogs take a text "path", the colour picker an int
// "rgb" (0xRRGGBB).
struct DialogAnswer {
    enum Kind { Ok, Cancel, Close, No };
    Kind kind = Cancel;
    // Controls set by name (members not named keep their opening values).
    ControlValues values;
    // Then, when set, a change of the controls as a whole.
    std::function<void(ControlValues&)> edit;
};

// One thing the user saw.
struct ShownEvent {
    enum Kind { Message, Dialog, Pane, TakeoffPanel };
    Kind kind = Message;
    std::string text;  // Message: its text; Dialog: the dialog's name; Pane: the new text
    bool ok = false;   // Dialog: ended with Ok
    bool no = false;   // Dialog: the unsaved-work question ended with "No"
    int pane = 0;      // Pane
    // TakeoffPanel: shown or hidden, or its fields copied to its controls;
    // with what the controls then show (Vx, Vy, Angulo).
    bool visible = false;
    std::vector<std::string> controls;
};

class ScriptedPlatform : public Platform {
public:
    ScriptedPlatform();
    // A strict platform reports the answers and expected messages left over.
    ~ScriptedPlatform() override;
    ScriptedPlatform(const ScriptedPlatform&) = delete;
    ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

    // ---- strictness ----
    // When strict, each of these is a fault: a message box that is neither
    // the next one announced with ExpectMessage nor allowed with
    // AllowMessage; a dialog opened with no answer queued (it then ends with
    // Cancel); an answer naming a control its dialog does not have; and, at
    // CheckScriptUsed or when the platform goes, an answer never asked for or
    // an announced message never shown. Faults go to onFault; with none set
    // they are written to stderr and the process aborts, so none passes
    // unseen.
    bool strict = true;
    std::function<void(const std::string&)> onFault;
    // Reports what was queued or announced and not used, and forgets it.
    void CheckScriptUsed();

    // ---- script side ----
    // The next showing of `dialog` ("CScaleDlg", "OpenFile", "SaveFile",
    // "OpenGraphic", "OpenVideo", "Color") ends with `answer`.
    void QueueAnswer(const std::string& dialog, DialogAnswer answer);
    // The next showing of that dialog ends with `kind`, its members as in
    // `values`.
    void QueueAnswer(DialogData& values, DialogAnswer::Kind kind = DialogAnswer::Ok);
    // The next showing of dialog class Dlg ends with `kind`. On Ok, `edit`
    // runs on a Dlg holding what the controls show at opening, and the
    // controls take its members: members `edit` leaves alone keep their
    // opening values, as in a replay answer.
    template <class Dlg>
    void QueueAnswer(std::function<void(Dlg&)> edit, DialogAnswer::Kind kind = DialogAnswer::Ok) {
        DialogAnswer answer{kind, {}, {}};
        answer.edit = [edit = std::move(edit)](ControlValues& controls) {
            Dlg dlg;
            WriteControls(dlg, controls);
            edit(dlg);
            controls = ReadControls(dlg);
        };
        QueueAnswer(Dlg().Name(), std::move(answer));
    }
    // The next showing of dialog class Dlg ends with `kind`, its controls as
    // they opened.
    template <class Dlg>
    void QueueAnswer(DialogAnswer::Kind kind) {
        QueueAnswer(Dlg().Name(), DialogAnswer{kind, {}, {}});
    }
    // A file or graphic-open dialog returning `path` (Cancel when !ok).
    void QueuePath(const std::string& dialog, bool ok, const std::string& path = "");
    void QueueColor(bool ok, ColorRef rgb = 0);

    // What the user saw, in order. When `onShown` is set, events go to it
    // instead of being stored.
    std::vector<ShownEvent> shown;
    std::function<void(const ShownEvent&)> onShown;

    // Message boxes: every text shown, in order.
    std::vector<std::string> messages;
    // The next message box shows `text` (announced ones come in order).
    void ExpectMessage(const std::string& text) { m_expectedMessages.push_back(text); }
    // Message boxes showing `text` may come at any point, any number of
    // times (a case whose data may or may not produce it).
    void AllowMessage(const std::string& text) { m_allowedMessages.push_back(text); }
    std::size_t PendingExpectedMessages() const { return m_expectedMessages.size(); }

    // Dialogs shown, as "NAME ok|cancel" ("SaveChanges no" too).
    std::vector<std::string> dialogs;

    // Profile ("Window size" and any other section).
    MemoryProfile profile;

    Rect desktop{0, 0, 1024, 768};
    Rect client{0, 0, 1024, 768};
    std::tm now{};

    // Pane texts as they stand.
    std::array<std::string, 6> panes{};
    int crossCursorCount = 0;

    // What the handlers invalidated and no paint has taken yet.
    RepaintQueue repaint;

    struct PanelState {
        bool exists = false;
        bool visible = false;
        int created = 0;
        int destroyed = 0;
        ControlValues fields;
        std::vector<std::string> controls;  // texts in Exchange order (TakeoffData: vx, vy, angle)
    };
    PanelState takeoff;
    PanelState results;

    // ---- Platform ----
    void ShowMessage(const std::string& text, MessageIcon icon,
                     const std::string& caption) override;
    int GetProfileInt(const std::string& section, const std::string& key,
                      int defaultValue) override;
    void WriteProfileInt(const std::string& section, const std::string& key, int value) override;
    std::string GetProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) override;
    void WriteProfileString(const std::string& section, const std::string& key,
                            const std::string& value) override;

    DialogResult RunDialog(DialogData& dlg) override;

    std::string FileDialog(const FileDialogOptions& options) override;
    bool OpenGraphicDialog(std::string& path, const std::string& folder) override;
    bool OpenVideoDialog(std::string& path, const std::string& folder) override;  // "OpenVideo"
    // The folder each graphic-open and video dialog started in, in order.
    std::vector<std::string> graphicDialogFolders;
    std::vector<std::string> videoDialogFolders;
    bool ChooseColor(ColorRef initial, ColorRef& chosen) override;
    SaveChangesAnswer AskSaveChanges() override;  // "SaveChanges"
    std::vector<FileDialogOptions> fileDialogs;   // every file dialog opened, as asked

    void SetPaneText(int pane, const std::string& text) override;
    void SetCrossCursor() override { ++crossCursorCount; }

    void InvalidateRect(const Rect& r, bool erase) override;
    void InvalidateAll(bool erase) override;
    Rect ClientRect() override { return client; }

    bool PanelExists(PanelId panel) override;
    void CreatePanel(PanelId panel, DialogData& data) override;
    void ShowPanel(PanelId panel, bool show) override;
    void UpdateData(PanelId panel, DialogData& data, bool saveAndValidate) override;
    void DestroyPanel(PanelId panel) override;

    Rect DesktopRect() override { return desktop; }
    std::tm LocalTime() override { return now; }

private:
    void Emit(ShownEvent event);
    void Fault(const std::string& what);
    // The next answer for `dialog`, Cancel when none is queued.
    DialogAnswer NextAnswer(const std::string& dialog);
    DialogResult Finish(const std::string& dialog, bool ok);
    // A fault for every value of `answer` but the one control `control`.
    void CheckOnly(const std::string& dialog, const DialogAnswer& answer, const char* control);
    void EmitTakeoffPanel();
    PanelState& State(PanelId panel) { return panel == PanelId::TakeoffData ? takeoff : results; }
    static void SetControls(PanelState& state, ControlValues fields);

    std::map<std::string, std::deque<DialogAnswer>> m_answers;
    std::deque<std::string> m_expectedMessages;
    std::vector<std::string> m_allowedMessages;
};
