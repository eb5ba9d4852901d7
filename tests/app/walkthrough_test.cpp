// The README's first analysis in the real window, on the bundled sample:
// "Escala x" on the sand's marks, the figures clicked, "Vision Monos" showing
// them, "Tray Cubic" with the times typed in its dialog, and "Trayectorias >
// Grabar" through the save dialog. The data text holds the same equations,
// in metres, as the same steps give on the scripted platform the replay
// runner uses.
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <sstream>

#include "app/app_fixture.h"
#include "files/results_export.h"
#include "headless/recording_canvas.h"
#include "headless/scripted_platform.h"
#include "support/modal_dialog.h"
#include "support/sample_flight.h"
#include "support/temp_folder.h"
#include "view/commands.h"

namespace {

std::vector<std::string> EquationLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Y = ", 0) == 0 || line.rfind("X = ", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

class WalkthroughTest : public AppTest {
protected:
    // A picture point where the window shows it: the still picture is
    // centred in the view.
    QPoint Client(Point p) const {
        const QSize view = m_app->MainFrame()->ViewWidget()->size();
        return QPoint(std::max(0, (view.width() - sample_flight::kWidth) / 2) + p.x,
                      std::max(0, (view.height() - sample_flight::kHeight) / 2) + p.y);
    }
    void ClickPicture(Point p) { QTest::mouseClick(&Widget(), Qt::LeftButton, {}, Client(p)); }
};

TEST_F(WalkthroughTest, TheWindowSavesTheSameEquationsInMetresAsTheReplay) {
    using namespace sample_flight;
    const std::string sample = KVX_SAMPLE_DIR "/salto001.jpg";
    Start({"kinovex", QString::fromStdString(sample)});
    Frame().resize(1280, 800);
    QTest::qWait(0);

    // What the replay runner does with the same steps, on the same client
    // area and screen.
    ScriptedPlatform scripted;
    scripted.client = Rect{0, 0, Widget().width(), Widget().height()};
    scripted.desktop = View().m_screenRect;
    CVorView replay(scripted);
    replay.OpenPath(sample);
    auto replayClick = [&](Point p) {
        const QPoint c = Client(p);
        replay.OnLButtonDown(0, Point{c.x(), c.y()});
        replay.OnLButtonUp(0, Point{c.x(), c.y()});
        scripted.repaint.PaintPending([&](const RepaintArea&) {
            RecordingCanvas canvas;
            replay.OnDraw(canvas);
        });
    };

    // 2. Scale: "Escala x", the dialog's field takes "1", then the marks.
    WhenModalOpens<QDialog>([](QDialog& dlg) {
        auto* value = dlg.findChild<QLineEdit*>("m_valueText");
        ASSERT_NE(value, nullptr);
        QTest::keyClicks(value, "1");
        QTest::keyClick(value, Qt::Key_Return);
    });
    Frame().OnCommand(cmd::kScaleX);
    scripted.QueueAnswer<CScaleDlg>([](CScaleDlg& d) { d.m_valueText = "1"; });
    replay.OnCommand(cmd::kScaleX);
    for (const Point p : {kMarkLeft, kMarkRight}) {
        ClickPicture(p);
        replayClick(p);
    }

    // 3-4. The figures, one a picture.
    Frame().OnCommand(cmd::kDigitize21);
    replay.OnCommand(cmd::kDigitize21);
    for (int f = 0; f < kPictures; ++f) {
        for (const Point p : Landmarks(f)) {
            ClickPicture(p);
            replayClick(p);
        }
        if (f + 1 < kPictures) {
            Frame().OnCommand(cmd::kNextImage);
            replay.OnCommand(cmd::kNextImage);
        }
    }

    // 5. "Vision Monos" shows the completed figures, then "Tray Cubic".
    WhenModalOpens<QDialog>([](QDialog& dlg) {
        for (int f = 0; f < kPictures; ++f) {
            auto* box = dlg.findChild<QCheckBox*>(QString("m_showFigure[%1]").arg(f));
            ASSERT_NE(box, nullptr);
            box->setChecked(true);
        }
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    Frame().OnCommand(cmd::kFigureVisibility);
    scripted.QueueAnswer<CFigureVisibilityDlg>([](CFigureVisibilityDlg& d) {
        for (int f = 0; f < kPictures; ++f)
            d.m_showFigure[f] = 1;
    });
    replay.OnCommand(cmd::kFigureVisibility);

    auto times = [](int f) { return QString::number(f * 0.04); };
    WhenModalOpens<QDialog>([&](QDialog& dlg) {
        for (int f = 0; f < kPictures; ++f) {
            auto* edit = dlg.findChild<QLineEdit*>(QString("m_timeText[%1]").arg(f));
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, times(f));
        }
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
    });
    Frame().OnCommand(cmd::kTrayCubic);
    scripted.QueueAnswer<CFlightTimesDlg>([&](CFlightTimesDlg& d) {
        for (int f = 0; f < kPictures; ++f)
            d.m_timeText[f] = times(f).toStdString();
    });
    replay.OnCommand(cmd::kTrayCubic);
    ASSERT_EQ(View().m_fitInvalid, 0);

    // 6. "Trayectorias > Grabar" with a name ending in .txt.
    const QString path = TempPath("salto.txt");
    WhenModalOpens<QFileDialog>([&](QFileDialog& dlg) {
        dlg.selectFile(path);
        QMetaObject::invokeMethod(&dlg, "accept");
    });
    Frame().OnCommand(cmd::kSaveResults);
    const std::string saved = ReadFile(path.toStdString());
    bool fallback = false;
    const std::vector<std::string> window = EquationLines(saved);
    const std::vector<std::string> expected = EquationLines(FormatDataText(replay, fallback));
    ASSERT_EQ(window.size(), 3u) << saved;
    EXPECT_EQ(window, expected);
    // Metres: x grows at 8 m/s (not 1200 picture pixels a second).
    EXPECT_NEAR(View().m_horizontalCoef[1], kVx, 0.01 * kVx);
    EXPECT_NEAR(View().m_verticalCoef[1], kVy, 0.01 * kVy);
    scripted.CheckScriptUsed();
}

}  // namespace
