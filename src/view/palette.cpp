/*
 * Turns any index, even a negative one, into one of sixteen colours; -1 folds to 15, a light grey.
 */
#include "view/palette.h"

const int kFigurePalette[3][16] = {
    {0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0, 128, 128, 128, 128, 192},
    {0, 255, 0, 255, 0, 0, 0, 0, 128, 0, 128, 0, 128, 0, 128, 192},
    {0, 0, 255, 255, 0, 0, 255, 255, 0, 128, 128, 0, 0, 128, 128, 192},
};

ColorRef FigurePaletteColor(int index) {
    const int i = ((index % 16) + 16) % 16;
    return MakeRgb(kFigurePalette[0][i], kFigurePalette[1][i], kFigurePalette[2][i]);
}
