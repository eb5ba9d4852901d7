#include "headless/scripted_platform.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "headless/text_quote.h"

namespace {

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

bool ParseColor(const std::string& text, ColorRef& out) {
    if (text.size() != 8 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str() + 2, &end, 16);
    if (end == nullptr || *end != '\0')
        return false;
    out = MakeRgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>(v & 0xFF));
    return true;
}

// "name[3]" -> base "name", index 3; no brackets -> index -1.
bool SplitIndex(const std::string& member, std::string& base, int& index) {
    const std::size_t open = member.find('[');
    if (open == std::string::npos) {
        base = member;
        index = -1;
        return true;
    }
    if (member.back() != ']')
        return false;
    base = member.substr(0, open);
    return ParseInt(member.substr(open + 1, member.size() - open - 2), index);
}

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
    return false;
}

// The members each dialog takes in an answer. `dlg` is the dialog's controls.
bool Apply(CScaleDlg& dlg, const std::string& m, const std::string& v, std::string* error) {
    if (m == "m_valueText") {
        dlg.m_valueText = CScaleDlg::LimitValueText(v);
        return true;
    }
    return Fail(error, "CScaleDlg has no member " + m);
}

bool Apply(CConfirmDlg&, const std::string& m, const std::string&, std::string* error) {
    return Fail(error, "CConfirmDlg has no member " + m);
}

bool Apply(CAboutDlg&, const std::string& m, const std::string&, std::string* error) {
    return Fail(error, "CAboutDlg has no member " + m);
}

bool Apply(CFigureVisibilityDlg& dlg, const std::string& m, const std::string& v,
           std::string* error) {
    std::string base;
    int index = -1;
    int value = 0;
    if (!SplitIndex(m, base, index) || index < 0 || index >= 25) {
        return Fail(error, "CFigureVisibilityDlg has no member " + m);
    }
    if (!ParseInt(v, value) || (value != 0 && value != 1)) {
        return Fail(error, m + " takes 0 or 1");
    }
    if (base == "m_showFigure")
        dlg.m_showFigure[index] = value;
    else if (base == "m_showTrajectory")
        dlg.m_showTrajectory[index] = value;
    else
        return Fail(error, "CFigureVisibilityDlg has no member " + m);
    return true;
}

bool Apply(CFlightTimesDlg& dlg, const std::string& m, const std::string& v, std::string* error) {
    std::string base;
    int index = -1;
    if (!SplitIndex(m, base, index))
        return Fail(error, "CFlightTimesDlg has no member " + m);
    if (base == "m_timeText" && index >= 0 && index < 25) {
        dlg.m_timeText[index] = v;
        return true;
    }
    if (base == "m_sexChoice" && index == -1) {
        int value = 0;
        if (!ParseInt(v, value) || value < -1 || value > 1)
            return Fail(error, m + " takes 0 or 1");
        dlg.m_sexChoice = value;
        return true;
    }
    return Fail(error, "CFlightTimesDlg has no member " + m);
}

bool Apply(CFrameRateDlg& dlg, const std::string& m, const std::string& v, std::string* error) {
    if (m == "m_fpsText") {
        dlg.m_fpsText = v;
        return true;
    }
    return Fail(error, "CFrameRateDlg has no member " + m);
}

bool Apply(CSettingsDlg& dlg, const std::string& m, const std::string& v, std::string* error) {
    if (m == "m_headerText") {
        dlg.m_headerText = v;
        return true;
    }
    int* target = nullptr;
    int low = 0;
    if (m == "m_printResults")
        target = &dlg.m_printResults;
    else if (m == "m_activateLog")
        target = &dlg.m_activateLog;
    else if (m == "m_sexChoice") {
        target = &dlg.m_sexChoice;
        low = -1;
    } else
        return Fail(error, "CSettingsDlg has no member " + m);
    int value = 0;
    if (!ParseInt(v, value) || value < low || value > 1)
        return Fail(error, m + " takes 0 or 1");
    *target = value;
    return true;
}

template <class Dlg>
bool ApplyAll(Dlg& dlg, const DialogAnswer& answer, std::string* error) {
    for (const auto& [member, value] : answer.values) {
        if (!Apply(dlg, member, value, error))
            return false;
    }
    return true;
}

bool CheckPath(const DialogAnswer& answer, std::string* error) {
    for (const auto& [member, value] : answer.values) {
        if (member != "path")
            return Fail(error, "file dialogs take only path=, not " + member);
    }
    return true;
}

bool CheckColor(const DialogAnswer& answer, std::string* error) {
    for (const auto& [member, value] : answer.values) {
        ColorRef c = 0;
        if (member != "rgb")
            return Fail(error, "Color takes only rgb=, not " + member);
        if (!ParseColor(value, c))
            return Fail(error, "rgb takes 0xRRGGBB, not " + value);
    }
    return true;
}

std::string PathOf(const DialogAnswer& answer) {
    std::string path;
    for (const auto& [member, value] : answer.values) {
        if (member == "path")
            path = value;
    }
    return path;
}

}  // namespace

ScriptedPlatform::ScriptedPlatform() {
    now.tm_year = 2001 - 1900;
    now.tm_mon = 0;
    now.tm_mday = 1;
    now.tm_hour = 12;
    now.tm_isdst = -1;
}

bool ScriptedPlatform::IsKnownDialog(const std::string& d) {
    return d == "CScaleDlg" || d == "CSettingsDlg" || d == "CFlightTimesDlg" ||
           d == "CFigureVisibilityDlg" || d == "CFrameRateDlg" || d == "CConfirmDlg" ||
           d == "CAboutDlg" || d == "OpenFile" || d == "SaveFile" || d == "OpenGraphic" ||
           d == "Color";
}

bool ScriptedPlatform::QueueAnswer(const std::string& dialog, const DialogAnswer& answer,
                                   std::string* error) {
    if (!IsKnownDialog(dialog))
        return Fail(error, "unknown dialog " + dialog);
    bool fits = true;
    if (dialog == "CScaleDlg") {
        CScaleDlg d;
        fits = ApplyAll(d, answer, error);
    } else if (dialog == "CSettingsDlg") {
        CSettingsDlg d;
        fits = ApplyAll(d, answer, error);
    } else if (dialog == "CFlightTimesDlg") {
        CFlightTimesDlg d;
        fits = ApplyAll(d, answer, error);
    } else if (dialog == "CFigureVisibilityDlg") {
        CFigureVisibilityDlg d;
        fits = ApplyAll(d, answer, error);
    } else if (dialog == "CFrameRateDlg") {
        CFrameRateDlg d;
        fits = ApplyAll(d, answer, error);
    } else if (dialog == "CConfirmDlg") {
        CConfirmDlg d;
        fits = ApplyAll(d, answer, error);
    } else if (dialog == "CAboutDlg") {
        CAboutDlg d;
        fits = ApplyAll(d, answer, error);
    } else if (dialog == "Color")
        fits = CheckColor(answer, error);
    else
        fits = CheckPath(answer, error);
    if (!fits)
        return false;
    m_answers[dialog].push_back(answer);
    return true;
}

void ScriptedPlatform::Emit(const std::string& line) {
    if (onLine) {
        onLine(line);
    } else {
        lines.push_back(line);
    }
}

DialogAnswer ScriptedPlatform::NextAnswer(const std::string& dialog) {
    auto it = m_answers.find(dialog);
    if (it == m_answers.end() || it->second.empty())
        return DialogAnswer{};
    DialogAnswer a = it->second.front();
    it->second.pop_front();
    return a;
}

DialogResult ScriptedPlatform::Finish(const std::string& dialog, bool ok) {
    const std::string entry = dialog + (ok ? " ok" : " cancel");
    dialogs.push_back(entry);
    Emit("dialog " + entry);
    return ok ? DialogResult::Ok : DialogResult::Cancel;
}

// A modal dialog: the controls start from the members; on Ok the answered
// values go into the controls and the controls back into the members.
#define KVX_SIMPLE_MODAL(Type)                          \
    DialogResult ScriptedPlatform::DoModal(Type& dlg) { \
        const DialogAnswer answer = NextAnswer(#Type);  \
        if (answer.kind != DialogAnswer::Ok)            \
            return Finish(#Type, false);                \
        Type controls = dlg;                            \
        ApplyAll(controls, answer, nullptr);            \
        dlg = controls;                                 \
        return Finish(#Type, true);                     \
    }

KVX_SIMPLE_MODAL(CScaleDlg)
KVX_SIMPLE_MODAL(CConfirmDlg)
KVX_SIMPLE_MODAL(CFigureVisibilityDlg)
KVX_SIMPLE_MODAL(CFlightTimesDlg)
KVX_SIMPLE_MODAL(CFrameRateDlg)
KVX_SIMPLE_MODAL(CAboutDlg)
#undef KVX_SIMPLE_MODAL

DialogResult ScriptedPlatform::DoModal(CSettingsDlg& dlg) {
    // The framework copies the members into the controls, then OnInitDialog
    // runs (it changes m_sexChoice, not the radio buttons).
    CSettingsDlg controls = dlg;
    dlg.OnInitDialog(*this);
    const DialogAnswer answer = NextAnswer("CSettingsDlg");
    if (answer.kind == DialogAnswer::Close) {
        dlg.OnClose(*this);
        return Finish("CSettingsDlg", false);
    }
    if (answer.kind != DialogAnswer::Ok)
        return Finish("CSettingsDlg", false);
    ApplyAll(controls, answer, nullptr);
    dlg = controls;
    return Finish("CSettingsDlg", true);
}

std::string ScriptedPlatform::FileDialog(const FileDialogOptions& options) {
    fileDialogs.push_back(options);
    const char* name = options.open ? "OpenFile" : "SaveFile";
    const DialogAnswer answer = NextAnswer(name);
    const bool ok = answer.kind == DialogAnswer::Ok;
    Finish(name, ok);
    return ok ? PathOf(answer) : std::string();
}

bool ScriptedPlatform::OpenGraphicDialog(std::string& path) {
    const DialogAnswer answer = NextAnswer("OpenGraphic");
    const bool ok = answer.kind == DialogAnswer::Ok;
    Finish("OpenGraphic", ok);
    if (ok)
        path = PathOf(answer);
    return ok;
}

bool ScriptedPlatform::ChooseColor(ColorRef initial, ColorRef& chosen) {
    const DialogAnswer answer = NextAnswer("Color");
    const bool ok = answer.kind == DialogAnswer::Ok;
    Finish("Color", ok);
    if (!ok)
        return false;
    chosen = initial;
    for (const auto& [member, value] : answer.values) {
        if (member == "rgb")
            ParseColor(value, chosen);
    }
    return true;
}

void ScriptedPlatform::ShowMessage(const std::string& text, MessageIcon, const std::string&) {
    messages.push_back(text);
    Emit("message " + QuoteText(text));
    if (!m_expectedMessages.empty() && m_expectedMessages.front() == text) {
        m_expectedMessages.pop_front();
    } else if (onUnexpectedMessage) {
        onUnexpectedMessage(text);
    }
}

int ScriptedPlatform::GetProfileInt(const std::string& section, const std::string& key,
                                    int defaultValue) {
    auto it = profile.find({section, key});
    if (it == profile.end())
        return defaultValue;
    return std::atoi(it->second.c_str());
}

void ScriptedPlatform::WriteProfileInt(const std::string& section, const std::string& key,
                                       int value) {
    profile[{section, key}] = std::to_string(value);
}

std::string ScriptedPlatform::GetProfileString(const std::string& section, const std::string& key,
                                               const std::string& defaultValue) {
    auto it = profile.find({section, key});
    return it == profile.end() ? defaultValue : it->second;
}

void ScriptedPlatform::WriteProfileString(const std::string& section, const std::string& key,
                                          const std::string& value) {
    profile[{section, key}] = value;
}

void ScriptedPlatform::SetPaneText(int pane, const std::string& text) {
    if (pane < 0 || pane >= static_cast<int>(panes.size()))
        return;
    if (panes[pane] == text)
        return;
    panes[pane] = text;
    Emit("pane " + std::to_string(pane) + " " + QuoteText(text));
}

void ScriptedPlatform::InvalidateRect(const Rect& r, bool erase) {
    if (!invalidationPending) {
        invalidRect = r;
        invalidErase = erase;
    } else {
        if (r.left < invalidRect.left)
            invalidRect.left = r.left;
        if (r.top < invalidRect.top)
            invalidRect.top = r.top;
        if (r.right > invalidRect.right)
            invalidRect.right = r.right;
        if (r.bottom > invalidRect.bottom)
            invalidRect.bottom = r.bottom;
        invalidErase = invalidErase || erase;
    }
    invalidationPending = true;
}

void ScriptedPlatform::InvalidateAll(bool erase) {
    InvalidateRect(client, erase);
}

bool ScriptedPlatform::TakeInvalidation() {
    const bool was = invalidationPending;
    invalidationPending = false;
    return was;
}

// ---- panels ----

void ScriptedPlatform::EmitTakeoffPanel() {
    const std::vector<std::string>& c = takeoff.controls;
    Emit(std::string("panel TakeoffData ") + (takeoff.visible ? "shown" : "hidden") + " " +
         QuoteText(c[0]) + " " + QuoteText(c[1]) + " " + QuoteText(c[2]));
}

bool ScriptedPlatform::PanelExists(const CTakeoffDataDlg&) {
    return takeoff.exists;
}

void ScriptedPlatform::CreatePanel(CTakeoffDataDlg& panel) {
    // The template is visible: the window shows at creation, with the
    // members copied into its controls.
    takeoff.exists = true;
    takeoff.visible = true;
    ++takeoff.created;
    takeoff.controls = {panel.m_vxText, panel.m_vyText, panel.m_angleText};
}

void ScriptedPlatform::ShowPanel(CTakeoffDataDlg&, bool show) {
    if (!takeoff.exists)
        return;
    takeoff.visible = show;
    EmitTakeoffPanel();
}

void ScriptedPlatform::UpdateData(CTakeoffDataDlg& panel, bool saveAndValidate) {
    if (!takeoff.exists)
        return;
    if (saveAndValidate) {
        panel.m_vxText = takeoff.controls[0];
        panel.m_vyText = takeoff.controls[1];
        panel.m_angleText = takeoff.controls[2];
        return;
    }
    takeoff.controls = {panel.m_vxText, panel.m_vyText, panel.m_angleText};
    EmitTakeoffPanel();
}

void ScriptedPlatform::DestroyPanel(CTakeoffDataDlg&) {
    takeoff.exists = false;
    takeoff.visible = false;
    ++takeoff.destroyed;
}

bool ScriptedPlatform::PanelExists(const CMeasureResultsDlg&) {
    return results.exists;
}

void ScriptedPlatform::CreatePanel(CMeasureResultsDlg& panel) {
    results.exists = true;
    results.visible = true;
    ++results.created;
    results.controls = {panel.m_angleText, panel.m_distText, panel.m_distXText, panel.m_distYText};
}

void ScriptedPlatform::ShowPanel(CMeasureResultsDlg&, bool show) {
    if (results.exists)
        results.visible = show;
}

void ScriptedPlatform::UpdateData(CMeasureResultsDlg& panel, bool saveAndValidate) {
    if (!results.exists)
        return;
    if (saveAndValidate) {
        panel.m_angleText = results.controls[0];
        panel.m_distText = results.controls[1];
        panel.m_distXText = results.controls[2];
        panel.m_distYText = results.controls[3];
    } else {
        results.controls = {panel.m_angleText, panel.m_distText, panel.m_distXText,
                            panel.m_distYText};
    }
}

void ScriptedPlatform::DestroyPanel(CMeasureResultsDlg&) {
    results.exists = false;
    results.visible = false;
    ++results.destroyed;
}
