// The window as the recovery test drives it, in a process of its own so the
// test can kill it with SIGKILL.
//
//   recovery_driver work PROFILE DATA_DIR
//     opens a picture, marks a trajectory and digitizes with real mouse events at a user's pace
//     (each handler's session on disk before the next event). Before each
//     session goes to the writer it prints "S <hash of the state dump>".
//     At the end it prints "DONE" and waits to be killed.
//   recovery_driver restore PROFILE
//     starts again on the same profile, accepts "Recuperar la sesión
//     interrumpida" and prints "R <hash>" of the restored state ("NONE" when
//     nothing was offered, "DAMAGED" when the file did not restore), then
//     ends normally and prints "EXIT".
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/view_widget.h"
#include "app/vor_app.h"
#include "replay/state_dump.h"
#include "view/commands.h"
#include "view/view.h"

namespace {

unsigned long long DumpHash(const CVorView& view) {
    unsigned long long h = kFnv1a64Start;
    for (const std::string& line : DumpState(view)) {
        h = Fnv1a64(reinterpret_cast<const unsigned char*>(line.data()), line.size(), h);
        h = Fnv1a64(reinterpret_cast<const unsigned char*>("\n"), 1, h);
    }
    return h;
}

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int Work(const QString& profile, const QString& data) {
    CVorApp app(profile);
    if (!app.InitInstance({"kinovex"}))
        return 1;
    CMainFrame& frame = *app.MainFrame();
    app.beforeSessionSaved = [&](const std::string&) {
        char line[64];
        std::snprintf(line, sizeof line, "S %016llx", DumpHash(*frame.View()));
        Say(line);
    };
    if (!QTest::qWaitForWindowExposed(&frame))
        return 1;
    CViewWidget& widget = *frame.ViewWidget();
    auto settle = [&] { app.WaitSessionSaved(); };
    frame.OpenDroppedPath(data + "/salto007.bmp");
    settle();
    frame.OnCommand(cmd::kMarkTrajectory);
    settle();
    for (int i = 0; i < 3; ++i) {
        const QPoint p(300 + 5 * i, 200);
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, p);
        settle();
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, p);
        settle();
    }
    frame.OnCommand(cmd::kDigitize21);
    settle();
    // After a trajectory of a few points, two figures of 21 landmarks.
    for (int figure = 0; figure < 2; ++figure) {
        for (int k = 0; k < 21; ++k) {
            const QPoint p(40 + 9 * k + 3 * figure, 60 + 7 * k);
            QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, p);
            settle();
            QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, p);
            settle();
        }
    }
    Say("DONE");
    // Wait for the kill; a closed input ends the program without removing
    // the recovery file, as a kill would.
    char buffer[16];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
    }
    std::_Exit(0);
}

int Restore(const QString& profile) {
    CVorApp app(profile);
    bool offered = false;
    bool damaged = false;
    bool started = false;
    // Answers the question when it comes; a second box says the file was
    // damaged.
    std::function<void()> answer = [&] {
        QElapsedTimer waited;
        waited.start();
        while (!started && waited.elapsed() < 10000) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                QCoreApplication::processEvents();
                continue;
            }
            if (box->windowTitle() == QString::fromUtf8("Recuperar la sesión interrumpida")) {
                offered = true;
                for (QAbstractButton* b : box->buttons()) {
                    if (b->text() == QString::fromUtf8("Sí"))
                        b->click();
                }
                QTimer::singleShot(0, answer);
            } else {
                damaged = true;
                box->accept();
            }
            return;
        }
    };
    QTimer::singleShot(0, answer);
    if (!app.InitInstance({"kinovex"}))
        return 1;
    started = true;
    CMainFrame& frame = *app.MainFrame();
    if (!offered) {
        Say("NONE");
    } else if (damaged) {
        Say("DAMAGED");
    } else {
        char line[64];
        std::snprintf(line, sizeof line, "R %016llx", DumpHash(*frame.View()));
        Say(line);
    }
    app.ExitInstance();
    Say("EXIT");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 4 && args[1] == "work")
        return Work(args[2], args[3]);
    if (args.size() == 3 && args[1] == "restore")
        return Restore(args[2]);
    std::fputs("usage: recovery_driver work PROFILE DATA_DIR | restore PROFILE\n", stderr);
    return 2;
}
