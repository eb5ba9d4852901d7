// replaced by the pictures/files/printing work
#include "view.h"

void CVorView::OnOpenGraphic() { FullRedraw(); }
void CVorView::OnCloseGraphic() { FullRedraw(); }
void CVorView::OnNextImage() { FullRedraw(); }
void CVorView::OnPreviousImage() { FullRedraw(); }
void CVorView::LoadBmpPicture(const std::string&) { FullRedraw(); }
void CVorView::LoadJpegPicture() { FullRedraw(); }
