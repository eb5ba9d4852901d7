#include "app/vor_app.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QPalette>

#include "app/main_frame.h"
#include "app/view_widget.h"
#include "view/view.h"

CVorApp::CVorApp(const QString& profilePath) : m_profile(profilePath) {}

CVorApp::~CVorApp() {
    ExitInstance();
}

void CVorApp::LoadQtTranslations() {
    static QTranslator* translator = nullptr;
    if (translator != nullptr)
        return;
    translator = new QTranslator(qApp);
    if (translator->load("qtbase_es", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

void CVorApp::SetDialogBkColor() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    palette.setColor(QPalette::WindowText, Qt::black);
    QApplication::setPalette(palette, "QDialog");
}

bool CVorApp::InitInstance(const QStringList& arguments) {
    SetDialogBkColor();
    LoadQtTranslations();
    m_doc.OnNewDocument();
    m_frame = std::make_unique<CMainFrame>(m_profile);
    if (m_frame->OnCreate() != 0) {
        m_frame.reset();
        return false;
    }
    m_frame->ActivateFrame();
    if (arguments.size() > 1 && !arguments.at(1).isEmpty()) {
        m_frame->OpenDroppedPath(arguments.at(1));
    }
    return true;
}

int CVorApp::ExitInstance() {
    if (m_frame) {
        m_frame->CloseWithoutAsking();
        m_frame->OnDestroy();
        m_frame.reset();
    }
    return 0;
}
