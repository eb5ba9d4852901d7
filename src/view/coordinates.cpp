// replaced by the pictures/files/printing work
#include "view.h"

void CVorView::OnSaveCoordinates() { FullRedraw(); }
void CVorView::OnLoadCoordinates() { FullRedraw(); }
