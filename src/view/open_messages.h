// The program's own messages for files that cannot be opened, where the
// readers and the film module say nothing themselves. Spanish sentences; a
// library's text, when there is one, follows on the last line.
#pragma once

#include <string>

// "Abrir Grafico" on a file whose name names no graphic type it opens.
std::string NotAGraphicMessage(const std::string& path);
// A JPEG file the library refused (not a JPEG file, a corrupt one).
std::string UnreadableJpegMessage(const std::string& path, const std::string& libraryText);
// An AVI film opened by "Abrir Grafico" with more than one stream: it is held
// but never drawn.
std::string FilmNotDrawnMessage(const std::string& path, int streams);
// "Recuperar" on a file that cannot be opened; `error` is the errno.
std::string CoordinatesNotOpenedMessage(const std::string& path, int error);
