// The dialog and panel templates: every control with its kind, text, place
// and size in dialog units, in template order (which is also the tab order),
// and the Exchange member it is bound to. The Qt windows are built from
// these, and the widgets find their members by name, so a member is listed
// only in its data class.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class ControlKind {
    Static,
    GroupBox,
    Icon,
    Button,
    Edit,
    MultiLineEdit,
    CheckBox,
    RadioButton
};

struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    int id = -1;       // -1: no id (static texts, group boxes, icons)
    std::string text;  // label or caption; none for edits and icons
    int x = 0, y = 0, w = 0, h = 0;
    std::string member;     // the Exchange member bound to it, "" for none
    int button = 0;         // RadioButton: its index within its group
    int icon = 0;           // Icon: the picture shown (102 or 116)
    bool centered = false;  // Static: centred text
    bool border = false;    // Static: a plain border around it
    bool sunken = false;    // Icon: a sunken frame around it
    bool readOnly = false;  // Edit
};

// The window around the controls.
enum class FrameStyle {
    CaptionAndClose,  // a title bar with a close box
    CaptionOnly,      // a title bar without a system menu or close box
    NoTitle,          // a modal frame without a title bar
};

struct DialogTemplate {
    std::string name;  // the data class it belongs to ("CScaleDlg")
    int id = 0;        // template number
    std::string caption;
    int x = 0, y = 0, w = 0, h = 0;  // window position and client size
    FrameStyle frame = FrameStyle::CaptionAndClose;
    std::vector<ControlTemplate> controls;
};

// The template of the data class `name`, or null when it has none.
const DialogTemplate* FindDialogTemplate(std::string_view name);
// Every template, modal dialogs first, then the two panels.
const std::vector<DialogTemplate>& AllDialogTemplates();

// Button ids of Ok and Cancel.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
// Icons drawn by the dialogs.
inline constexpr int kIconFigure = 102;
inline constexpr int kIconJumper = 116;
