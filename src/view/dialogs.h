// Data classes of the modal dialogs and of the two modeless result panels:
// the members with their initial values, each listed once in Exchange, where
// the platform (the Qt shell, or the scripted platform of the tests) finds
// them for its controls. The code that opens a dialog builds it anew, sets
// what it needs, runs it with Platform::DoModal and reads the members back
// only after Ok.
#pragma once

#include <array>
#include <string>

#include "base/profile_store.h"
#include "view/dialog_data.h"

class CVorView;

// "Escala ": the real length of a reference.
class CScaleDlg : public DialogData {
public:
    static constexpr int kMaxValueChars = 50;  // the edit takes at most 50 characters
    std::string m_valueText;
    // The edit's limit applied to a text typed or pasted into it.
    static std::string LimitValueText(const std::string& text);

    const char* Name() const override { return "CScaleDlg"; }
    void Exchange(DataExchange& dx) override {
        dx.Text("m_valueText", m_valueText, kMaxValueChars);
    }
};

// "¿ Está seguro ?" with the buttons "SI" (Ok) and "NO" (Cancel). No members.
class CConfirmDlg : public DialogData {
public:
    const char* Name() const override { return "CConfirmDlg"; }
    void Exchange(DataExchange&) override {}
};

// "Configuracion de  Monos": which figures and trajectories are drawn.
class CFigureVisibilityDlg : public DialogData {
public:
    std::array<int, 25> m_showFigure{};
    std::array<int, 25> m_showTrajectory{};

    const char* Name() const override { return "CFigureVisibilityDlg"; }
    void Exchange(DataExchange& dx) override {
        for (int i = 0; i < 25; ++i)
            dx.Check(IndexedName("m_showFigure", i), m_showFigure[i]);
        for (int i = 0; i < 25; ++i)
            dx.Check(IndexedName("m_showTrajectory", i), m_showTrajectory[i]);
    }
};

// "Calculo de trayectorias": the time of each figure and the sex.
class CFlightTimesDlg : public DialogData {
public:
    std::array<std::string, 25> m_timeText{};
    int m_sexChoice = 1;  // 0 = "Hombre", 1 = "Mujer"

    const char* Name() const override { return "CFlightTimesDlg"; }
    void Exchange(DataExchange& dx) override {
        for (int i = 0; i < 25; ++i)
            dx.Text(IndexedName("m_timeText", i), m_timeText[i]);
        dx.Radio("m_sexChoice", m_sexChoice, 2);
    }
};

// "Numero de fotogramas por segundo".
class CFrameRateDlg : public DialogData {
public:
    std::string m_fpsText = "25";

    const char* Name() const override { return "CFrameRateDlg"; }
    void Exchange(DataExchange& dx) override { dx.Text("m_fpsText", m_fpsText); }
};

// "Ir a fotograma": the number of the frame to go to; opened with the frame
// shown.
class CGoToFrameDlg : public DialogData {
public:
    std::string m_frameText = "0";

    const char* Name() const override { return "CGoToFrameDlg"; }
    void Exchange(DataExchange& dx) override { dx.Text("m_frameText", m_frameText); }
};

// "Configuración": print header, print results, log, sex.
class CSettingsDlg : public DialogData {
public:
    std::string m_headerText;
    int m_printResults = 0;
    int m_activateLog = 0;
    int m_printPicture = 0;  // "Imprimir la imagen"
    int m_sexChoice = -1;  // 0 = "Hombre", 1 = "Mujer", -1 = none
    // "Imprimir gráficas": a second printed page with the plots.
    int m_printPlots = 0;

    // Runs after the members were copied into the controls: m_sexChoice
    // takes the profile value of "CG" as it stands (the controls keep what
    // the caller set).
    bool OnInitDialog(ProfileStore& profile) override;
    // The close box: writes the current m_sexChoice to the profile key "CG";
    // the dialog then ends as Cancel does.
    void OnClose(ProfileStore& profile) override;

    const char* Name() const override { return "CSettingsDlg"; }
    void Exchange(DataExchange& dx) override {
        dx.Text("m_headerText", m_headerText);
        dx.Check("m_printResults", m_printResults);
        dx.Check("m_activateLog", m_activateLog);
        dx.Check("m_printPicture", m_printPicture);
        dx.Radio("m_sexChoice", m_sexChoice, 2);
        dx.Check("m_printPlots", m_printPlots);
    }
};

// "Kinovex": the About box. No members.
class CAboutDlg : public DialogData {
public:
    const char* Name() const override { return "CAboutDlg"; }
    void Exchange(DataExchange&) override {}
};

// "Datos sobre CG": the take-off panel (modeless).
class CTakeoffDataDlg : public DialogData {
public:
    explicit CTakeoffDataDlg(CVorView* view = nullptr) : m_view(view) {}
    CVorView* m_view;
    std::string m_angleText;  // edit 140
    std::string m_vxText;     // edit 141
    std::string m_vyText;     // edit 139

    const char* Name() const override { return "CTakeoffDataDlg"; }
    void Exchange(DataExchange& dx) override {
        dx.Text("m_vxText", m_vxText);
        dx.Text("m_vyText", m_vyText);
        dx.Text("m_angleText", m_angleText);
    }
};

// "Resultados": the measurement panel (modeless; created hidden, never shown).
class CMeasureResultsDlg : public DialogData {
public:
    explicit CMeasureResultsDlg(CVorView* view = nullptr) : m_view(view) {}
    CVorView* m_view;
    std::string m_angleText;  // edit 135
    std::string m_distText;   // edit 138
    std::string m_distXText;  // edit 136
    std::string m_distYText;  // edit 137

    const char* Name() const override { return "CMeasureResultsDlg"; }
    void Exchange(DataExchange& dx) override {
        dx.Text("m_angleText", m_angleText);
        dx.Text("m_distText", m_distText);
        dx.Text("m_distXText", m_distXText);
        dx.Text("m_distYText", m_distYText);
    }
};
