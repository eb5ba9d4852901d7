#include "view/open_messages.h"

#include <cerrno>
#include <cstring>

#include "base/c_locale.h"

namespace {

// Why a file could not be opened, in the user's words where the reason is a
// common one, else the system's text.
std::string OpenFailureReason(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "El fichero no existe.";
        case EACCES:
        case EPERM:
            return "No tiene permiso para leerlo.";
        case EINVAL:
        case EISDIR:
            return "No es un fichero normal.";
        default: {
            char buffer[256];
            // The GNU strerror_r: the text may or may not be put in the buffer.
            return strerror_r(error != 0 ? error : EIO, buffer, sizeof buffer);
        }
    }
}

}  // namespace

std::string NotAGraphicMessage(const std::string& path) {
    return "No se puede abrir el fichero :\n" + path +
           "\nNo es un gráfico AVI, BMP o JPEG (para videos MP4, MOV o MKV, use \"Abrir "
           "Video\").";
}

std::string UnreadableJpegMessage(const std::string& path, const std::string& libraryText) {
    std::string text = "No se ha podido leer la imagen JPEG :\n" + path +
                       "\nEl fichero no es una imagen JPEG o está dañado.";
    if (!libraryText.empty())
        text += "\n" + libraryText;
    return text;
}

std::string FilmNotDrawnMessage(const std::string& path, int streams) {
    return "El video :\n" + path +
           FormatCLocale("\ntiene %d pistas y \"Abrir Grafico\" solo muestra videos de una "
                         "pista.\nÁbralo con \"Abrir Video\".",
                         streams);
}

std::string CoordinatesNotOpenedMessage(const std::string& path, int error) {
    return "No se ha podido abrir el fichero de coordenadas :\n" + path + "\n" +
           OpenFailureReason(error);
}
