// Data classes of the modal dialogs and of the two modeless result panels:
// the members with their initial values, exchanged with the controls by the
// platform (the Qt shell, or the scripted platform of the tests). The code
// that opens a dialog builds it anew, sets what it needs, runs it with
// Platform::DoModal and reads the members back only after Ok.
#pragma once

#include <array>
#include <string>

#include "base/profile_store.h"

class CVorView;

// "Escala ": the real length of a reference.
class CScaleDlg {
public:
    static constexpr int kMaxValueChars = 50;  // the edit takes at most 50 characters
    std::string m_valueText;
    // The edit's limit applied to a text typed or pasted into it.
    static std::string LimitValueText(const std::string& text);
};

// "¿ Está seguro ?" with the buttons "SI" (Ok) and "NO" (Cancel). No members.
class CConfirmDlg {};

// "Configuracion de  Monos": which figures and trajectories are drawn.
class CFigureVisibilityDlg {
public:
    std::array<int, 25> m_showFigure{};
    std::array<int, 25> m_showTrajectory{};
};

// "Calculo de trayectorias": the time of each figure and the sex.
class CFlightTimesDlg {
public:
    std::array<std::string, 25> m_timeText{};
    int m_sexChoice = 1;  // 0 = "Hombre", 1 = "Mujer"
};

// "Numero de fotogramas por segundo".
class CFrameRateDlg {
public:
    std::string m_fpsText = "25";
};

// "Configuración": print header, print results, log, sex.
class CSettingsDlg {
public:
    std::string m_headerText;
    int m_printResults = 0;
    int m_activateLog = 0;
    int m_sexChoice = -1;  // 0 = "Hombre", 1 = "Mujer", -1 = none

    // Runs after the members were copied into the controls: m_sexChoice
    // takes the profile value of "CG" as it stands (the controls keep what
    // the caller set).
    bool OnInitDialog(ProfileStore& profile);
    // The close box: writes the current m_sexChoice to the profile key "CG";
    // the dialog then ends as Cancel does.
    void OnClose(ProfileStore& profile);
};

// "Kinovex": the About box. No members.
class CAboutDlg {};

// "Datos sobre CG": the take-off panel (modeless).
class CTakeoffDataDlg {
public:
    explicit CTakeoffDataDlg(CVorView* view = nullptr) : m_view(view) {}
    CVorView* m_view;
    std::string m_angleText;  // edit 140
    std::string m_vxText;     // edit 141
    std::string m_vyText;     // edit 139
};

// "Resultados": the measurement panel (modeless; created hidden, never shown).
class CMeasureResultsDlg {
public:
    explicit CMeasureResultsDlg(CVorView* view = nullptr) : m_view(view) {}
    CVorView* m_view;
    std::string m_angleText;  // edit 135
    std::string m_distText;   // edit 138
    std::string m_distXText;  // edit 136
    std::string m_distYText;  // edit 137
};
