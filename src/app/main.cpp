// Kinovex: the window. An optional argument names a picture or a film to
// open at once, as "Abrir Grafico" would.
#include <QApplication>

#include "app/vor_app.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName("Kinovex");
    QApplication::setOrganizationName("Kinovex");
    CVorApp app;
    if (!app.InitInstance(QApplication::arguments()))
        return 1;
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
