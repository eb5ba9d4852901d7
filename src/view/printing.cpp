// replaced by the pictures/files/printing work
#include "view.h"

void CVorView::OnPrint(Canvas&, int) { FullRedraw(); }
