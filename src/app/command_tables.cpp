/*
 * Keeps the main menu, the toolbar layout and the command texts as constant tables and gives read
 * access to them. The menu is a flat list in which a Popup entry opens a level and an End entry
 * closes it, so nesting depends purely on the order of entries. Each command text can hold two
 * parts split by a newline: CommandPrompt returns the first and CommandTooltip the second, both
 * through the lookup in CommandString. Nothing here changes at run time, so the functions can be
 * called in any order.
 */
#include "app/command_tables.h"

#include <cstring>

#include "view/commands.h"

namespace {

using E = MenuEntry;

// "Recientes": one submenu of the eight recent-file commands, in two menus;
// the window gives the items their texts (the files) when a menu opens.
// clang-format off
#define KVX_RECENT_FILES_POPUP                                                     \
    {E::Popup, 0, "Recientes"},                                                    \
    {E::Item, cmd::kRecentFirst, ""},     {E::Item, cmd::kRecentFirst + 1, ""},    \
    {E::Item, cmd::kRecentFirst + 2, ""}, {E::Item, cmd::kRecentFirst + 3, ""},    \
    {E::Item, cmd::kRecentFirst + 4, ""}, {E::Item, cmd::kRecentFirst + 5, ""},    \
    {E::Item, cmd::kRecentFirst + 6, ""}, {E::Item, cmd::kRecentLast, ""},         \
    {E::End, 0, nullptr}
// clang-format on

constexpr MenuEntry kMainMenu[] = {
    {E::Popup, 0, "Opciones"},
    {E::Item, cmd::kSettings, "Configuracion"},
    {E::Separator, 0, nullptr},
    {E::Item, cmd::kFilePrint, "Imprimir"},
    {E::Item, cmd::kFilePrintPreview, "Preview"},
    {E::Item, cmd::kFilePrintSetup, "Print Setup"},
    {E::Separator, 0, nullptr},
    {E::Item, cmd::kAppExit, "E&xit"},
    {E::End, 0, nullptr},

    {E::Popup, 0, "Distancias"},
    {E::Item, cmd::kScaleX, "Escala x"},
    {E::Item, cmd::kScaleY, "Escala y"},
    {E::Item, cmd::kDistance, "Dis"},
    {E::Separator, 0, nullptr},
    {E::Item, cmd::kScaleX1, "Escala x1"},
    {E::Item, cmd::kScaleY1, "Escala y1"},
    {E::Item, cmd::kDistance1, "Dis1"},
    {E::End, 0, nullptr},

    {E::Popup, 0, "Angulos"},
    {E::Item, cmd::kAngleRef, "&Ref\tCtrl+R"},
    {E::Item, cmd::kAngle2, "&Ang2\tCtrl+2"},
    {E::Item, cmd::kAngle3, "&Ang3\tCtrl+3"},
    {E::End, 0, nullptr},

    {E::Popup, 0, "Digitalizacion"},
    {E::Item, cmd::kDigitize21, "&Cg 21\tctrl+g"},
    {E::Item, cmd::kDigitize13, "&Cg 13\tctrl+h"},
    {E::Item, cmd::kDeleteFigure, "&Borrar anterior\tctrl+b"},
    {E::Item, cmd::kFollow, "Seguir\tF2"},
    {E::Item, cmd::kNextDoubtful, "Siguiente dudoso\tTab"},
    {E::Separator, 0, nullptr},
    {E::Item, cmd::kViewCg, "&Ver CG\tctrl+V"},
    {E::Item, cmd::kFigureVisibility, "Vision &Monos\tctrl+m"},
    {E::Separator, 0, nullptr},
    {E::Item, cmd::kSaveCoordinates, "Grabar"},
    {E::Item, cmd::kLoadCoordinates, "Recuperar"},
    KVX_RECENT_FILES_POPUP,
    {E::End, 0, nullptr},

    {E::Popup, 0, "Trayectorias"},
    {E::Item, cmd::kMarkTrajectory, "Marcar"},
    {E::Item, cmd::kFollow, "Seguir\tF2"},
    {E::Item, cmd::kSaveResults, "Grabar"},
    {E::Item, cmd::kExportCsv, "Exportar CSV"},
    {E::Item, cmd::kFrameRate, "N Frames"},
    {E::End, 0, nullptr},

    {E::Popup, 0, "Calculos"},
    {E::Item, cmd::kTrayCubic, "Tray Cubic"},
    {E::Item, cmd::kKinematics, "Cinem\xC3\xA1tica"},
    {E::Item, cmd::kOrigin, "Origen"},
    {E::End, 0, nullptr},

    {E::Popup, 0, "Iniciar"},
    {E::Item, cmd::kResetReferences, "IniRef"},
    {E::Item, cmd::kResetData, "IniDat"},
    {E::Item, cmd::kBackgroundColor, "Color de Fondo"},
    {E::End, 0, nullptr},

    {E::Popup, 0, "Images"},
    {E::Item, cmd::kNextImage, "Avance"},
    {E::Item, cmd::kPreviousImage, "Retroceso"},
    {E::Separator, 0, nullptr},
    {E::Item, cmd::kZoomIn, "Ampliar\tCtrl++"},
    {E::Item, cmd::kZoomOut, "Reducir\tCtrl+-"},
    {E::Item, cmd::kFitWindow, "Ajustar a la ventana\tCtrl+0"},
    {E::Item, cmd::kActualSize, "Tamaño real\tCtrl+1"},
    {E::Separator, 0, nullptr},
    {E::Item, cmd::kGoToFrame, "Ir a fotograma\tCtrl+J"},
    {E::Item, cmd::kFirstFrame, "Primer fotograma\tInicio"},
    {E::Item, cmd::kLastFrame, "Último fotograma\tFin"},
    {E::Separator, 0, nullptr},
    {E::Popup, 0, "Gestor Grafico"},
    {E::Item, cmd::kOpenGraphic, "Abrir Grafico"},
    {E::Item, cmd::kCloseGraphic, "Cerrar Grafico"},
    {E::Item, cmd::kOpenVideo, "Abrir Video"},
    {E::End, 0, nullptr},
    KVX_RECENT_FILES_POPUP,
    {E::Item, cmd::kFilmLog, "Registro del video"},
    {E::End, 0, nullptr},

    {E::Popup, 0, "Ayuda"},
    {E::Item, cmd::kAppAbout, "&informacion"},
    {E::Item, cmd::kViewStatusBar, "Barra de estado"},
    {E::Item, cmd::kViewToolbar, "Barra Herramientas"},
    {E::Separator, 0, nullptr},
    {E::Item, cmd::kHelp, "&Ayuda"},
    {E::End, 0, nullptr},
};

// One text per command id: the prompt, then optionally a newline and the tooltip.
struct CommandStringEntry {
    int id;
    const char* text;
};

// The order of rows is free, since the lookup compares ids one by one. Ids are plain numbers here
// and in kToolbarButtons while kMainMenu uses the cmd constants, so a renumbered command must be
// changed in these tables by hand. The literal with "ficas" is split after \xA1 because f is a hex
// digit and would be read as part of the escape. Accents typed directly, unlike the \x bytes,
// depend on the encoding the source is saved and compiled in.
constexpr CommandStringEntry kStrings[] = {
    {103, "Grabar coord. en Disco\nGrabar Monos"},
    {104, "Recuperar Coord. de Disco\nRecuperar Monos"},
    {117, "Configuración de los Monos Visibles\nSeleccionar objetos visibles"},
    {32768, "Hace visible el CG\nHace visible CG's"},
    {32769, "Calcula la escala en la direccion X para la referencia 0\n Ref X"},
    {32770, "Calcula la escala en la direccion Y para la referencia 0\n Ref Y"},
    {32771, "Medir Distancia\n Mide Distancia"},
    {32772, "Marca referencia Horizontal\nMarca Horizontal"},
    {32773, "Calculo angular\nAngulo con 2 ptos y H"},
    {32774, "Calculo angular 3\nAngulo con 3 ptos"},
    {32775, "Digitalizacion con 21 ptos\nDigitalizacion 21"},
    {32776, "Digitalizacion con 13 ptos\nDigitalizacion 13"},
    {32777, "Calcula la escala en la dir. X parala la referencia 1\nRef X1"},
    {32778, "Calcula la escala en la direccion Y para la referencia 1\nRef Y1"},
    {32779, "Medir Distancia 1\n Mide Distancia 1"},
    {32780, "Marca el punto deseado trayectoria\ntrayectoria"},
    {32781, "Grabar Trayectorias, CG y LOG\nGrabar datos"},
    {32782, "Calcula Trayectoria Parabolica\nTray Parabolica"},
    {32788, "Borra Mono Activo\nBorra Mono activo"},
    {32790, "Borrar Referencias\nBorrar referencias"},
    {32791, "Borrar datos\nBorrar datos"},
    {32793, "Marcar Origen\nMarcar Origen"},
    {32799, "Avanzar fotogramas\nAvance frames"},
    {32800, "Retroceder fotogramas\nRetrocede frames"},
    {32802, "Elegir Color de Fondo"},
    {32804, "Abrir Fichero Grafico\nFich. Grafico"},
    {32805, "Cierra el Grafico\nCerrar Graf."},
    {32806, "Abrir Fichero de Video\nAbrir Video"},
    {32807, "Propone los puntos siguiendo la imagen anterior\nSeguir"},
    {32808, "Muestra la imagen entera en la ventana\nAjustar a la ventana"},
    {32809,
     "Muestra la imagen a su tamaño real, un pixel de la imagen por pixel de pantalla\nTamaño "
     "real"},
    {32810,
     "Amplia la imagen desde el centro de la ventana; la rueda del raton amplia desde el "
     "puntero\nAmpliar"},
    {32811, "Reduce la imagen desde el centro de la ventana\nReducir"},
    {32812, "Va al fotograma de numero dado\nIr a fotograma"},
    {32816, "Va al primer fotograma de la pelicula\nPrimer fotograma"},
    {32817, "Va al ultimo fotograma de la pelicula\nUltimo fotograma"},
    {32813,
     "Muestra las gr\xC3\xA1"
     "ficas del CG, los \xC3\xA1ngulos y las trayectorias\nCinem\xC3\xA1tica"},
    {32814, "Exporta la cinem\xC3\xA1tica a CSV para hojas de c\xC3\xA1lculo\nExportar CSV"},
    {32815, "Va al siguiente punto dudoso del cuerpo propuesto\nSiguiente dudoso"},
    {32818,
     "Muestra los avisos y errores del decodificador sobre los videos abiertos\nRegistro del "
     "video"},
    {57607, "Para Imprimir"},
    {57609, "jh g jg kjgkj"},
    {57664, "Informacion sobre el programa, version, opciones especiales\nOpciones especiales"},
    // The framework's own strings for its standard commands.
    {57600, "Create a new document"},
    {57601, "Open an existing document"},
    {57602, "Close the active document"},
    {57603, "Save the active document"},
    {57604, "Save the active document with a new name"},
    {57616, "Open this document"},
    {57617, "Open this document"},
    {57618, "Open this document"},
    {57619, "Open this document"},
    {57620, "Open this document"},
    {57621, "Open this document"},
    {57622, "Open this document"},
    {57623, "Open this document"},
    {57665, "Quit the application; prompts to save documents"},
    {57680, "Switch to the next window pane"},
    {57681, "Switch back to the previous window pane"},
    {59392, "Show or hide the toolbar"},
    {59393, "Show or hide the status bar"},
};

}  // namespace

// Position matters here, not the size of the id: 117 stands between 32768 and 32788. Each nonzero
// entry has a row in kStrings, so a new button needs a text there too; 0 has none and
// CommandString gives null for it. The list must match kToolbarEntryCount, because missing values
// at the end would silently become 0 while extra ones do not compile.
const int kToolbarButtons[kToolbarEntryCount] = {
    0,     32769, 32770, 32771, 0,     32777, 32778, 32779, 0,     0,     32772, 32773, 32774,
    0,     0,     32776, 32775, 32768, 117,   32788, 0,     0,     32780, 32781, 0,     0,
    32782, 32813, 32793, 0,     0,     32790, 32791, 0,     57664, 0,     32800, 32799, 0,
};

// The span views a static array, so it stays valid for the whole run and the caller frees nothing.
// Its size follows the table, and there is no closing mark after the last End, so a reader must
// stop at the span's size. Separator and End entries carry a null text, so the kind has to be
// checked before the text is used. An id can occur more than once: cmd::kFollow and the
// recent-file commands each stand in two menus, and a change meant for a command must reach both
// items.
std::span<const MenuEntry> MainMenuTable() {
    return kMainMenu;
}

// Returns the whole text, newline included, as a pointer into static storage that the caller must
// not free. An id without a row gives null, so the result needs a test before use.
const char* CommandString(int id) {
    for (const CommandStringEntry& s : kStrings) {
        // Should an id be entered twice, the earlier row wins.
        if (s.id == id)
            return s.text;
    }
    return nullptr;
}

// For 103 the result is "Grabar coord. en Disco". The string is a copy, independent of the table.
std::string CommandPrompt(int id) {
    const char* s = CommandString(id);
    // Neither strchr nor the std::string constructor accepts a null pointer, so unknown ids leave
    // here with an empty string.
    if (s == nullptr)
        return "";
    const char* nl = std::strchr(s, '\n');
    // The range ends before the newline, which is left out; a text without one, such as that of
    // 32802, is returned whole.
    return nl ? std::string(s, nl) : std::string(s);
}

// For 103 the result is "Grabar Monos". An empty result can mean an unknown id or a text with no
// tooltip part, as for 57607; CommandString tells the two apart.
std::string CommandTooltip(int id) {
    const char* s = CommandString(id);
    if (s == nullptr)
        return "";
    // The search stops at the first newline, so any later one would stay inside the tooltip.
    const char* nl = std::strchr(s, '\n');
    // Everything after the newline is kept as written, so 32769 gives " Ref X" with its leading
    // space. If the newline were the last character, nl + 1 would point at the terminator and give
    // an empty string.
    return nl ? std::string(nl + 1) : std::string();
}
