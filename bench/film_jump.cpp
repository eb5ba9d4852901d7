// The film module's reader as "Abrir Video" opens a film, whole process, for
// the long-film benchmark (long_films.sh): the film opened and its first
// picture converted for drawing, then with `last` a jump to its last picture
// (its number waited for, as the end of the timeline waits for it).
//   film_jump FILM [last]
// Exit status 0 when every picture asked for was had.
#include <cstring>

#include "image/film_reader.h"

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    FilmReader reader;
    if (!reader.Open(argv[1], FilmContainers::Any) || !reader.PrepareFirstStream() ||
        reader.Frame(0) == nullptr) {
        return 1;
    }
    if (argc > 2 && std::strcmp(argv[2], "last") == 0) {
        const int count = reader.WaitForPictureCount();
        if (count <= 0 || reader.Frame(count - 1) == nullptr)
            return 1;
    }
    return 0;
}
