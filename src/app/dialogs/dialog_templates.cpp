/*
 * Describes the dialogs and panels as plain data built in code. Small helpers each fill one
 * control record, starting directly or indirectly from a static text and changing its kind and
 * binding; one function per window then gathers them into a template. The order of the controls is
 * the order in which the widgets are created, so it also sets the tab order. Values reach edits,
 * check boxes and radio buttons through the member names given here, which must match the names
 * the data class exchanges. The list is built once, on the first call, and lookups by name point
 * into it.
 */
#include "app/dialogs/dialog_templates.h"

#include <array>
#include <utility>

#include "view/dialog_data.h"

namespace {

// The base of the other control helpers. What is not set here keeps the struct's defaults, so a
// control has id -1 and no member until its own helper sets them.
ControlTemplate Static(std::string text, int x, int y, int w, int h) {
    ControlTemplate c;
    c.kind = ControlKind::Static;
    c.text = std::move(text);
    c.x = x, c.y = y, c.w = w, c.h = h;
    return c;
}

ControlTemplate CenteredStatic(std::string text, int x, int y, int w, int h) {
    ControlTemplate c = Static(std::move(text), x, y, w, h);
    c.centered = true;
    return c;
}

ControlTemplate Group(int x, int y, int w, int h, std::string text = {}) {
    ControlTemplate c = Static(std::move(text), x, y, w, h);
    c.kind = ControlKind::GroupBox;
    return c;
}

// The size stays 0 by 0 because the window gives an icon 32 pixels a side plus its frame; only the
// position is scaled from dialog units.
ControlTemplate Icon(int icon, int x, int y) {
    ControlTemplate c = Static({}, x, y, 0, 0);
    c.kind = ControlKind::Icon;
    c.icon = icon;
    return c;
}

ControlTemplate Button(int id, std::string text, int x, int y, int w, int h) {
    ControlTemplate c = Static(std::move(text), x, y, w, h);
    c.kind = ControlKind::Button;
    c.id = id;
    return c;
}

// The id, not the text, makes this the accepting button: the window connects kIdOk to accept and
// makes it the default button.
ControlTemplate Ok(int x, int y, int w, int h) {
    return Button(kIdOk, "OK", x, y, w, h);
}
ControlTemplate Cancel(int x, int y, int w, int h) {
    return Button(kIdCancel, "Cancelar", x, y, w, h);
}

// An edit has no text of its own; its content comes from `member` when the window exchanges data.
ControlTemplate Edit(int id, std::string member, int x, int y, int w, int h) {
    ControlTemplate c = Static({}, x, y, w, h);
    c.kind = ControlKind::Edit;
    c.id = id;
    c.member = std::move(member);
    return c;
}

// Read-only concerns typing only: the edit is still bound, so the exchange can fill it.
ControlTemplate ReadOnlyEdit(int id, std::string member, int x, int y, int w, int h) {
    ControlTemplate c = Edit(id, std::move(member), x, y, w, h);
    c.readOnly = true;
    return c;
}

ControlTemplate Check(int id, std::string text, std::string member, int x, int y, int w, int h) {
    ControlTemplate c = Static(std::move(text), x, y, w, h);
    c.kind = ControlKind::CheckBox;
    c.id = id;
    c.member = std::move(member);
    return c;
}

// Radio buttons with the same member form one exclusive group in their window. `button` is the
// value the member takes when this one is checked, so it must be unique within the group.
ControlTemplate Radio(int id, std::string text, std::string member, int button, int x, int y, int w,
                      int h) {
    ControlTemplate c = Check(id, std::move(text), std::move(member), x, y, w, h);
    c.kind = ControlKind::RadioButton;
    c.button = button;
    return c;
}

// Position and size are in dialog units, scaled by the window's font. The position is an offset
// from the owner's client area, not a place on the screen.
DialogTemplate Window(std::string name, int id, std::string caption, int x, int y, int w, int h,
                      FrameStyle frame = FrameStyle::CaptionAndClose) {
    DialogTemplate t;
    t.name = std::move(name);
    t.id = id;
    t.caption = std::move(caption);
    t.x = x, t.y = y, t.w = w, t.h = h;
    t.frame = frame;
    return t;
}

// n must not be negative: the cast would turn it into a huge length.
std::string Blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

DialogTemplate About() {
    DialogTemplate t = Window("CAboutDlg", 100, "Kinovex", 34, 22, 228, 138);
    // One label holds both columns, so the blanks after each action push its key to the right.
    // Changing an action's text means adjusting its blank count too.
    const std::string shortcuts =
        "Pto Fijo." + Blanks(25) + "ALTGR + p\n" + "Edición de trayectorias" + Blanks(2) +
        "Flechas\n" + "Cambiar de trayectoria" + Blanks(3) + "Ctrl + t : Ctrl + r\n" +
        "Edicion monos" + Blanks(15) + "Flechas \n" + "Refreco de pantalla" + Blanks(7) +
        "Boton Derecho.\n" + " Avance Frames" + Blanks(12) + "Espacio";
    ControlTemplate contact = CenteredStatic(
        "Kinovex: análisis cinemático de la técnica deportiva\n"
        "Dudas y sugerencias: equipo de desarrollo de Kinovex",
        5, 89, 219, 20);
    contact.border = true;
    ControlTemplate figure = Icon(kIconFigure, 16, 15);
    figure.sunken = true;
    t.controls = {
        Static("KVX  Version 2.1", 146, 15, 70, 8),
        Static("© 2026 Kinovex", 157, 122, 62, 8),
        Ok(15, 118, 26, 14),
        contact,
        Static(shortcuts, 45, 30, 137, 51),
        Icon(kIconJumper, 190, 54),
        Group(9, 4, 213, 85),
        Group(7, 111, 217, 23),
        Static("OPCIONES:", 41, 15, 92, 9),
        figure,
    };
    return t;
}

DialogTemplate Scale() {
    DialogTemplate t = Window("CScaleDlg", 101, "Escala ", 0, 0, 162, 65);
    // The edit comes first so that it is the first tab stop. The group boxes can come last because
    // the window lowers frames beneath the other controls.
    t.controls = {
        Edit(103, "m_valueText", 8, 40, 76, 12),
        Ok(88, 40, 28, 14),
        Cancel(120, 40, 28, 14),
        Static("Introduce el valor real de la referencia. Pulsa Ok. cuando termines. No olvides "
               "marcar los dos puntos en la imagen. ",
               7, 5, 148, 27),
        Group(4, 0, 156, 32),
        Group(4, 32, 156, 29),
    };
    return t;
}

// The visibility dialog's check boxes, by the number on their label.
constexpr std::array<int, 25> kFigureBoxIds = {111, 112, 113, 114, 115, 116, 120, 118, 119,
                                               121, 122, 123, 124, 125, 126, 155, 130, 128,
                                               129, 131, 132, 148, 149, 150, 127};
// Label n is at index n - 1: ids 133 to 147 are boxes 1 to 15, 151 is box 16 and 161 is box 25.
// The skipped ids 148 to 150 and 155 belong to the figure table; no id may be in both, since the
// table decides which member a box is bound to.
constexpr std::array<int, 25> kTrajectoryBoxIds = {133, 134, 135, 136, 137, 138, 139, 140, 141,
                                                   142, 143, 144, 145, 146, 147, 151, 152, 153,
                                                   154, 156, 157, 158, 159, 160, 161};

// Number 1..25 of the box `id` in `ids`, 0 when not there.
int BoxNumber(const std::array<int, 25>& ids, int id) {
    // Labels start at 1, which leaves 0 free to mean "not found".
    for (int n = 1; n <= 25; ++n) {
        if (ids[static_cast<std::size_t>(n - 1)] == id)
            return n;
    }
    return 0;
}

// `id` must be in one of the two tables. Otherwise n is 0 and the row, computed from -1, falls
// outside the arrays.
ControlTemplate VisibilityBox(int id) {
    static constexpr std::array<int, 5> figureX = {5, 23, 44, 66, 90};
    static constexpr std::array<int, 5> figureY = {32, 44, 56, 68, 80};
    static constexpr std::array<int, 5> trajectoryX = {119, 137, 158, 180, 203};
    static constexpr std::array<int, 5> trajectoryY = {32, 44, 56, 69, 80};
    const int figure = BoxNumber(kFigureBoxIds, id);
    const int n = figure != 0 ? figure : BoxNumber(kTrajectoryBoxIds, id);
    // Boxes run down the columns, five to each. Id 155 is figure 16, so column 15 / 5 = 3 and row
    // 15 % 5 = 0 place it at (66, 32); id 151 is trajectory 16 and lands at (180, 32).
    const auto column = static_cast<std::size_t>((n - 1) / 5);
    const auto row = static_cast<std::size_t>((n - 1) % 5);
    const int x = figure != 0 ? figureX[column] : trajectoryX[column];
    const int y = figure != 0 ? figureY[row] : trajectoryY[row];
    const char* member = figure != 0 ? "m_showFigure" : "m_showTrajectory";
    // The label counts from 1 but the member index from 0. Two-digit labels get 20 units of width
    // instead of 16.
    return Check(id, std::to_string(n), IndexedName(member, n - 1), x, y, n < 10 ? 16 : 20, 10);
}

DialogTemplate FigureVisibility() {
    DialogTemplate t = Window("CFigureVisibilityDlg", 117, "Configuracion de  Monos", 0, 0, 267, 93,
                              FrameStyle::CaptionOnly);
    // Template order, check boxes by id; the other controls by a mark.
    enum : int {
        // The marks are negative so that they cannot equal a control id in the same list.
        kMonos = -1,
        kFigureIcon = -2,
        kTrayectorias = -3,
        kHeading = -4,
        kFigureGroup = -5,
        kTrajectoryGroup = -6,
        kButtonGroup = -7,
    };
    // Holds each id of both box tables once. A new box needs its id here and in one of the tables,
    // and moving an entry changes the tab order.
    static constexpr int order[] = {kIdOk,       kIdCancel,    111,
                                    112,         114,          115,
                                    126,         kMonos,       113,
                                    116,         118,          119,
                                    120,         121,          122,
                                    123,         124,          125,
                                    kFigureIcon, 133,          134,
                                    135,         136,          kTrayectorias,
                                    kHeading,    kFigureGroup, kTrajectoryGroup,
                                    137,         138,          139,
                                    140,         141,          142,
                                    143,         144,          145,
                                    146,         147,          kButtonGroup,
                                    127,         155,          128,
                                    129,         130,          131,
                                    132,         148,          149,
                                    150,         151,          152,
                                    153,         154,          156,
                                    157,         158,          159,
                                    160,         161};
    for (int entry : order) {
        switch (entry) {
            case kIdOk:
                t.controls.push_back(Ok(230, 56, 28, 14));
                break;
            case kIdCancel:
                t.controls.push_back(Cancel(230, 72, 28, 14));
                break;
            case kMonos:
                t.controls.push_back(Static("Monos", 10, 20, 35, 10));
                break;
            case kFigureIcon:
                t.controls.push_back(Icon(kIconFigure, 234, 21));
                break;
            case kTrayectorias:
                t.controls.push_back(Static("Trayectorias", 120, 20, 44, 10));
                break;
            case kHeading:
                t.controls.push_back(Static("Selección de objetos visibles", 13, 5, 96, 8));
                break;
            case kFigureGroup:
                t.controls.push_back(Group(3, 12, 110, 80));
                break;
            case kTrajectoryGroup:
                t.controls.push_back(Group(115, 12, 110, 80));
                break;
            case kButtonGroup:
                t.controls.push_back(Group(227, 12, 35, 80));
                break;
            // What is neither a button nor a mark is taken as a check box id.
            default:
                t.controls.push_back(VisibilityBox(entry));
                break;
        }
    }
    return t;
}

// The buttons keep the Ok and Cancel ids under other captions, so SI accepts the dialog and NO
// rejects it.
DialogTemplate Confirm() {
    DialogTemplate t = Window("CConfirmDlg", 119, "Dialog", 0, 0, 90, 61);
    t.controls = {
        Button(kIdOk, "SI", 8, 40, 25, 14),
        Button(kIdCancel, "NO", 36, 40, 25, 14),
        CenteredStatic("¿ Está seguro ?", 29, 12, 57, 8),
        Icon(kIconJumper, 8, 8),
        Group(4, 0, 84, 33),
        Group(4, 32, 84, 28),
    };
    return t;
}

// Figure n (1..25) of the flight-times dialog: its label and its edit.
ControlTemplate TimeLabel(int n) {
    static constexpr std::array<int, 5> columnX = {12, 48, 82, 120, 156};
    static constexpr std::array<int, 5> rowY = {20, 34, 47, 60, 73};
    const auto column = static_cast<std::size_t>((n - 1) / 5);
    const auto row = static_cast<std::size_t>((n - 1) % 5);
    // Label 10 is 10 units wide and would run from 48 to 58, over its edit that starts at 55. From
    // 45 it ends just there.
    const int x = n == 10 ? 45 : columnX[column];
    return Static(std::to_string(n), x, rowY[row], n < 10 ? 8 : 10, 8);
}

ControlTemplate TimeEdit(int n) {
    static constexpr std::array<int, 5> columnX = {18, 55, 92, 129, 166};
    static constexpr std::array<int, 5> columnW = {24, 24, 25, 24, 25};
    static constexpr std::array<int, 5> rowY = {18, 31, 44, 57, 70};
    const auto column = static_cast<std::size_t>((n - 1) / 5);
    const auto row = static_cast<std::size_t>((n - 1) % 5);
    // Ids jump over 153 and 154, which this dialog's radio buttons use: edit 16 has id 152 and
    // edit 17 has 155.
    const int id = n <= 16 ? 136 + n : 138 + n;
    // Edit 18, for example, has id 156, is in column 3 and row 2, and so sits at (129, 44), bound
    // with index 17.
    return Edit(id, IndexedName("m_timeText", n - 1), columnX[column], rowY[row], columnW[column],
                12);
}

DialogTemplate FlightTimes() {
    DialogTemplate t = Window("CFlightTimesDlg", 122, "Calculo de trayectorias", 0, 0, 256, 93);
    t.controls = {
        Ok(200, 47, 26, 14),
        Cancel(200, 64, 27, 14),
        Static("Introduce los tiempos correspondientes para cada mono", 3, 3, 183, 8),
    };
    // Labels take no focus, so tabbing goes through edits 1 to 15, then the radio buttons, then
    // edits 16 to 25.
    for (int n = 1; n <= 15; ++n)
        t.controls.push_back(TimeLabel(n));
    for (int n = 1; n <= 15; ++n)
        t.controls.push_back(TimeEdit(n));
    t.controls.push_back(Group(8, 12, 188, 72));
    t.controls.push_back(Group(198, 12, 51, 31));
    // Both share one member, which reads back as 0 or 1, or as -1 when neither is checked.
    t.controls.push_back(Radio(153, "Hombre", "m_sexChoice", 0, 200, 19, 42, 10));
    t.controls.push_back(Radio(154, "Mujer", "m_sexChoice", 1, 200, 31, 34, 10));
    for (int n = 16; n <= 25; ++n)
        t.controls.push_back(TimeLabel(n));
    for (int n = 16; n <= 25; ++n)
        t.controls.push_back(TimeEdit(n));
    return t;
}

DialogTemplate FrameRate() {
    // The frame has no title bar, hence the empty caption; the group box carries the prompt
    // instead.
    DialogTemplate t = Window("CFrameRateDlg", 123, "", 100, 15, 135, 35, FrameStyle::NoTitle);
    t.controls = {
        Ok(65, 13, 26, 14),
        Cancel(94, 13, 26, 14),
        Edit(138, "m_fpsText", 7, 13, 23, 12),
        Group(3, 1, 131, 30, "Numero de fotogramas por segundo"),
    };
    return t;
}

DialogTemplate GoToFrame() {
    DialogTemplate t = Window("CGoToFrameDlg", 130, "Ir a fotograma", 100, 15, 135, 35);
    // The number first: the dialog opens ready for it to be typed over.
    t.controls = {
        Edit(1000, "m_frameText", 7, 13, 50, 12),
        Ok(65, 13, 26, 14),
        Cancel(94, 13, 26, 14),
        Group(3, 1, 131, 30, "Numero de fotograma"),
    };
    return t;
}

DialogTemplate Settings() {
    DialogTemplate t = Window("CSettingsDlg", 125, "Configuración", 0, 0, 253, 135);
    ControlTemplate header = Edit(142, "m_headerText", 12, 24, 200, 32);
    // The kind selects the widget that starts a new line on Ctrl+Enter; id and member stay as Edit
    // set them. The limit on typing is only installed on single-line edits, so this text is cut to
    // its limit during the exchange.
    header.kind = ControlKind::MultiLineEdit;
    t.controls = {
        Group(8, 60, 208, 17),
        Ok(220, 52, 28, 14),
        Cancel(220, 72, 28, 14),
        Static("Cabecera de la Página de Impresión (Ctrl+Enter -> new line)", 12, 12, 195, 8),
        header,
        Group(8, 4, 208, 56),
        Icon(kIconFigure, 225, 14),
        Check(111, "Imprimir Resultados predeterminados", "m_printResults", 12, 66, 130, 10),
        Group(217, 4, 35, 88),
        Group(8, 75, 208, 17),
        Check(112, "Activar log", "m_activateLog", 12, 81, 80, 10),
        Check(114, "Imprimir la imagen", "m_printPicture", 110, 81, 100, 10),
        Radio(153, "Hombre", "m_sexChoice", 0, 16, 116, 47, 10),
        Radio(154, "Mujer", "m_sexChoice", 1, 62, 116, 34, 10),
        Group(10, 109, 96, 20),
        Static("Cálculo del Centro de Gravedad:", 9, 98, 104, 8),
        Check(113, "Imprimir gráficas", "m_printPlots", 116, 116, 90, 10),
    };
    return t;
}

DialogTemplate MeasureResults() {
    // There is no Ok or Cancel here, and the results are read-only.
    DialogTemplate t = Window("CMeasureResultsDlg", 121, "Resultados", 300, 50, 69, 58);
    t.controls = {
        Static("Angulo", 3, 5, 24, 8),
        Static("Dist", 3, 46, 14, 8),
        ReadOnlyEdit(135, "m_angleText", 30, 4, 35, 11),
        ReadOnlyEdit(136, "m_distXText", 30, 19, 34, 11),
        Static("Dist X", 3, 21, 21, 8),
        Static("Dist Y", 3, 34, 21, 8),
        ReadOnlyEdit(137, "m_distYText", 31, 32, 34, 11),
        ReadOnlyEdit(138, "m_distText", 31, 44, 35, 11),
    };
    return t;
}

DialogTemplate TakeoffData() {
    DialogTemplate t = Window("CTakeoffDataDlg", 124, "Datos sobre CG", 0, 0, 72, 65);
    t.controls = {
        Static("Vx", 18, 21, 10, 8),
        Static("Vy", 17, 36, 10, 8),
        Static("Angulo", 5, 50, 24, 8),
        Edit(141, "m_vxText", 33, 18, 31, 12),
        Edit(139, "m_vyText", 33, 33, 31, 12),
        Edit(140, "m_angleText", 33, 47, 31, 12),
        Group(1, 2, 69, 63, "V y Ang de salida"),
    };
    return t;
}

}  // namespace

const std::vector<DialogTemplate>& AllDialogTemplates() {
    // Built on the first call and const from then on, so pointers to its elements stay valid.
    static const std::vector<DialogTemplate> templates = {
        About(),     Scale(),     FigureVisibility(), Confirm(),        FlightTimes(),
        FrameRate(), GoToFrame(), Settings(),         MeasureResults(), TakeoffData(),
    };
    return templates;
}

// The name must match exactly, including case. The result points into the shared list, so the
// caller must not delete it.
const DialogTemplate* FindDialogTemplate(std::string_view name) {
    for (const DialogTemplate& t : AllDialogTemplates()) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}
