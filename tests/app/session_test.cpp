// The session in the real window: the unsaved-work question when the window
// closes, and the messages of failed opens.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/app_fixture.h"
#include "view/commands.h"

namespace {

// Runs `act` on the next message box once it is open; `act` must close it.
void WhenMessageBoxOpens(std::function<void(QMessageBox*)> act) {
    QTimer::singleShot(0, [act] {
        QElapsedTimer waited;
        waited.start();
        QMessageBox* box = nullptr;
        while (box == nullptr && waited.elapsed() < 5000) {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                QCoreApplication::processEvents();
        }
        ASSERT_NE(box, nullptr);
        act(box);
    });
}

// Once the question is open, records its texts and presses the button whose
// text is `press`.
void PressInQuestion(const QString& press, QString& text, QStringList& buttons) {
    WhenMessageBoxOpens([&, press](QMessageBox* box) {
        text = box->text();
        for (QAbstractButton* b : box->buttons()) {
            buttons << b->text();
            if (b->text() == press)
                b->click();
        }
    });
}

}  // namespace

TEST_F(AppTest, ClosingWithUnsavedWorkAsksAndCancelarKeepsTheWindow) {
    CMainFrame& frame = Start();
    // Nothing to save: the window closes without a question.
    EXPECT_TRUE(frame.close());
    Stop();

    CMainFrame& again = Start();
    again.OnCommand(cmd::kDigitize21);
    QTest::mouseClick(&Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 130));
    ASSERT_EQ(View().m_figures[0][0], (Point{120, 130}));

    QString text;
    QStringList buttons;
    PressInQuestion("Cancelar", text, buttons);
    EXPECT_FALSE(again.close());
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(text, QString::fromUtf8("¿Desea guardar los cambios?"));
    buttons.sort();  // the order on screen is the style's
    EXPECT_EQ(buttons, QStringList({"Cancelar", "No", QString::fromUtf8("Sí")}));

    buttons.clear();
    PressInQuestion("No", text, buttons);
    EXPECT_TRUE(again.close());
    EXPECT_FALSE(again.isVisible());
}

TEST_F(AppTest, AFailedOpenSaysWhyInABoxOwnedByTheWindow) {
    CMainFrame& frame = Start();
    const QString path = TempPath("texto.jpg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no es una imagen\n");
    }
    QWidget* owner = nullptr;
    QString text;
    WhenMessageBoxOpens([&](QMessageBox* box) {
        owner = box->parentWidget();
        text = box->text();
        box->accept();
    });
    frame.OpenDroppedPath(path);
    EXPECT_EQ(owner, &frame);
    EXPECT_TRUE(
        text.startsWith(QString::fromUtf8("No se ha podido leer la imagen JPEG :\n") + path))
        << text.toStdString();
}
