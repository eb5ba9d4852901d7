// Command ids of the menu, toolbar and accelerators, and the accelerator
// table as data: the replay runner's `key` lines and the Qt shell look keys
// up here, so both send the same command for the same key.
#pragma once

#include <string>

namespace cmd {
// View commands.
inline constexpr int kSaveCoordinates = 103;   // "Grabar" (Digitalizacion)
inline constexpr int kLoadCoordinates = 104;   // "Recuperar"
inline constexpr int kNextLandmark = 106;      // Right arrow
inline constexpr int kPreviousLandmark = 107;  // Left arrow
inline constexpr int kFigureVisibility = 117;  // "Vision &Monos"
inline constexpr int kViewCg = 32768;          // "&Ver CG"
inline constexpr int kScaleX = 32769;
inline constexpr int kScaleY = 32770;
inline constexpr int kDistance = 32771;
inline constexpr int kAngleRef = 32772;
inline constexpr int kAngle2 = 32773;
inline constexpr int kAngle3 = 32774;
inline constexpr int kDigitize21 = 32775;
inline constexpr int kDigitize13 = 32776;
inline constexpr int kScaleX1 = 32777;
inline constexpr int kScaleY1 = 32778;
inline constexpr int kDistance1 = 32779;
inline constexpr int kMarkTrajectory = 32780;
inline constexpr int kSaveResults = 32781;  // "Grabar" (Trayectorias)
inline constexpr int kTrayCubic = 32782;
inline constexpr int kTrajectoryForward = 32784;  // Down arrow
inline constexpr int kTrajectoryBack = 32785;     // Up arrow
inline constexpr int kFixedPoint = 32787;         // Ctrl+Alt+P
inline constexpr int kDeleteFigure = 32788;
inline constexpr int kNextTrajectory = 32789;  // Ctrl+T
inline constexpr int kResetReferences = 32790;
inline constexpr int kResetData = 32791;
inline constexpr int kFrameRate = 32792;
inline constexpr int kOrigin = 32793;
inline constexpr int kSettings = 32794;
inline constexpr int kTakeoffPanel = 32797;  // F1
inline constexpr int kNextImage = 32799;     // "Avance", Space
inline constexpr int kPreviousImage = 32800;
inline constexpr int kBackgroundColor = 32802;
inline constexpr int kOpenGraphic = 32804;
inline constexpr int kCloseGraphic = 32805;
inline constexpr int kOpenVideo = 32806;   // "Abrir Video" (Gestor Grafico, after Cerrar Grafico)
inline constexpr int kFollow = 32807;      // "Seguir", F2
inline constexpr int kFitWindow = 32808;   // "Ajustar a la ventana", Ctrl+0
inline constexpr int kActualSize = 32809;  // "Tamaño real", Ctrl+1
inline constexpr int kZoomIn = 32810;      // "Ampliar", Ctrl++
inline constexpr int kZoomOut = 32811;     // "Reducir", Ctrl+-
inline constexpr int kGoToFrame = 32812;   // "Ir a fotograma", Ctrl+J
inline constexpr int kKinematics = 32813;  // "Cinemática" (Calculos): the plots window
inline constexpr int kExportCsv = 32814;   // "Exportar CSV" (Trayectorias, after Grabar)
inline constexpr int kNextDoubtful = 32815;  // "Siguiente dudoso", Tab
inline constexpr int kFirstFrame = 32816;  // "Primer fotograma", Home
inline constexpr int kLastFrame = 32817;   // "Último fotograma", End
inline constexpr int kFilmLog = 32818;     // "Registro del video" (Images): the decoder's messages
inline constexpr int kPreviousTrajectory = 32832;  // Ctrl+R
// "Recientes": the files opened lately, newest first (eight ids).
inline constexpr int kRecentFirst = 57616;
inline constexpr int kRecentLast = 57623;

// Framework standard commands.
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kHelp = 57669;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
}  // namespace cmd

struct Accelerator {
    const char* key;  // "Ctrl+Alt+P", "Shift+Delete", "Right", "Space", "F1", ...
    int command;
};

// The accelerator table, in table order.
extern const Accelerator kAccelerators[31];

// The command a key sends, or 0 when the key has no accelerator. Key names
// are matched as written in kAccelerators, modifiers in the order
// Ctrl+Alt+Shift; a single letter matches in either case ("Ctrl+t").
int AcceleratorCommand(const std::string& key);
// Whether `key` names a key of the keyboard (with Ctrl, Alt, Shift in any
// order), accelerator or not: "Ctrl+J", "Home", "F12" are keys, "Ctrl+",
// "Hyper+J" and "Foo" are not.
bool IsKeyName(const std::string& key);
