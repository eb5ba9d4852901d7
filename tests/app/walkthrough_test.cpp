// The README's "A first analysis" in the real window, step by step as it is
// written, on the bundled sample: "Escala x" typed in its dialog and the
// sand's two marks clicked; "Cg 21" and the 21 landmarks of the first
// picture; Space and F2 for each next picture, Tab to each point "Seguir"
// doubts and a click on its marker, F2 for the rest; "Vision Monos" ticking the twelve figures;
// "Tray Cubic" with the times typed from the keyboard; "Trayectorias > Grabar" through the save
// dialog. Every step is played on the scripted platform of the replay runner
// too: the data texts are the same, in metres, with the take-off of the
// sample's truth.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <sstream>

#include "app/app_fixture.h"
#include "app/kinematics_window.h"
#include "files/results_export.h"
#include "headless/recording_canvas.h"
#include "headless/scripted_platform.h"
#include "support/modal_dialog.h"
#include "support/sample_flight.h"
#include "support/temp_folder.h"
#include "support/test_platform.h"
#include "view/commands.h"

namespace {

// The sample's true landmarks, picture by picture, from the program that
// placed them, rounded to the pixel a careful click hits.
std::vector<std::array<Point, kLandmarkCount>> SampleTruth() {
    QProcess pose;
    pose.start(KVX_SAMPLE_POSE, QStringList());
    EXPECT_TRUE(pose.waitForFinished());
    std::istringstream in(pose.readAllStandardOutput().toStdString());
    std::vector<std::array<Point, kLandmarkCount>> pictures(sample_flight::kPictures);
    for (auto& picture : pictures) {
        for (Point& p : picture) {
            double x = 0, y = 0;
            in >> x >> y;
            p = Point{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
        }
    }
    EXPECT_TRUE(in) << "the pose program gave fewer landmarks";
    return pictures;
}

class WalkthroughTest : public AppTest {
protected:
    // The picture point p clicked in the window and in the replay's view.
    void ClickPicture(CVorView& replay, ScriptedPlatform& scripted, Point p) {
        const Point c = View().ToClient(p);
        QTest::mouseClick(&Widget(), Qt::LeftButton, {}, QPoint(c.x, c.y));
        const Point r = replay.ToClient(p);
        replay.OnLButtonDown(0, r);
        replay.OnLButtonUp(0, r);
        Paint(replay, scripted);
    }
    // A key in the window and its command in the replay.
    void Key(CVorView& replay, ScriptedPlatform& scripted, Qt::Key key, int command) {
        // Keys go to the window in front, with the view focused, as the
        // user's hand finds it.
        Frame().activateWindow();
        Widget().setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        QTest::keyClick(&Widget(), key);
        replay.OnCommand(command);
        Paint(replay, scripted);
    }
    static void Paint(CVorView& replay, ScriptedPlatform& scripted) {
        scripted.repaint.PaintPending([&](const RepaintArea&) {
            RecordingCanvas canvas;
            replay.OnDraw(canvas);
        });
    }
};

TEST_F(WalkthroughTest, TheReadmesFirstAnalysisGivesTheSampleFlightInMetres) {
    using namespace sample_flight;
    const auto truthOf = SampleTruth();
    auto Landmarks = [&](int picture) { return truthOf[picture]; };
    const std::string sample = KVX_SAMPLE_DIR "/salto001.jpg";
    Start({"kinovex", QString::fromStdString(sample)});
    Frame().resize(1280, 800);
    QCoreApplication::processEvents();  // the resize reaches the view

    // The replay runner's view on the same client area and screen.
    TestPlatform scripted;
    scripted.client = Rect{0, 0, Widget().width(), Widget().height()};
    scripted.desktop = View().m_screenRect;
    CVorView replay(scripted);
    replay.OpenPath(sample);
    Paint(replay, scripted);
    ASSERT_EQ(replay.m_viewTransform.ToClient(Point{10, 10}), View().ToClient(Point{10, 10}));

    // 2. "Escala x": the dialog's field has the focus; "1", Enter; then the
    // left mark and the right mark.
    WhenModalOpens<QDialog>([](QDialog& dlg) {
        ASSERT_EQ(dlg.focusWidget()->objectName(), "m_valueText");
        QTest::keyClicks(dlg.focusWidget(), "1");
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
    });
    Frame().OnCommand(cmd::kScaleX);
    QueueScaleAnswer(scripted, "1");
    replay.OnCommand(cmd::kScaleX);
    Paint(replay, scripted);
    for (const Point p : {kMarkLeft, kMarkRight})
        ClickPicture(replay, scripted, p);
    ASSERT_EQ(View().m_refPointsX[1].x - View().m_refPointsX[0].x, 150);

    // 3. "Cg 21" and the landmarks of the first picture.
    Frame().OnCommand(cmd::kDigitize21);
    replay.OnCommand(cmd::kDigitize21);
    Paint(replay, scripted);
    for (const Point p : Landmarks(0))
        ClickPicture(replay, scripted, p);

    // 4. Space, F2; Tab to each doubted point and a click on its marker;
    // F2 completes the figure from the corrected points.
    int corrected = 0;
    for (int f = 1; f < kPictures; ++f) {
        SCOPED_TRACE(f);
        Key(replay, scripted, Qt::Key_Space, cmd::kNextImage);
        Key(replay, scripted, Qt::Key_F2, cmd::kFollow);
        const auto truth = Landmarks(f);
        auto doubted = [&] {
            int n = 0;
            for (int i = 0; i < kLandmarkCount; ++i)
                n += FollowMemory::Doubtful(View().m_follow.LandmarkNote(f, i),
                                            View().m_figures[f][i]);
            return n;
        };
        for (int guard = 0; doubted() > 0 && guard < kLandmarkCount; ++guard) {
            Key(replay, scripted, Qt::Key_Tab, cmd::kNextDoubtful);
            ASSERT_EQ(View().m_activeFigure, f);
            ClickPicture(replay, scripted, truth[View().m_nextLandmark]);
            ++corrected;
        }
        ASSERT_EQ(doubted(), 0);
        if (View().m_activeFigure == f)
            Key(replay, scripted, Qt::Key_F2, cmd::kFollow);
        ASSERT_EQ(View().m_activeFigure, f + 1);
        // A point without a box lies on its marker.
        for (int i = 0; i < kLandmarkCount; ++i) {
            EXPECT_LE(std::abs(View().m_figures[f][i].x - truth[i].x), 2) << i;
            EXPECT_LE(std::abs(View().m_figures[f][i].y - truth[i].y), 2) << i;
        }
    }
    RecordProperty("corrected", corrected);

    // 5. "Digitalizacion > Vision Monos": tick the figures 1 to 12.
    WhenModalOpens<QDialog>([](QDialog& dlg) {
        for (int f = 0; f < kPictures; ++f) {
            auto* box = dlg.findChild<QCheckBox*>(QString("m_showFigure[%1]").arg(f));
            ASSERT_NE(box, nullptr);
            if (!box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            EXPECT_TRUE(box->isChecked()) << f;
        }
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    Frame().CommandAction(cmd::kFigureVisibility)->trigger();  // the menu item
    scripted.QueueAnswer<CFigureVisibilityDlg>([](CFigureVisibilityDlg& d) {
        for (int f = 0; f < kPictures; ++f)
            d.m_showFigure[f] = 1;
    });
    replay.OnCommand(cmd::kFigureVisibility);
    Paint(replay, scripted);

    // "Tray Cubic": the focus starts on OK; Tab twice reaches figure 1's
    // field; each time, then Tab; Enter closes the dialog.
    auto time = [](int f) { return QString::number(f * 0.04); };
    WhenModalOpens<QDialog>([&](QDialog& dlg) {
        ASSERT_EQ(dlg.focusWidget()->objectName(), "IDOK");
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
        for (int f = 0; f < kPictures; ++f) {
            ASSERT_EQ(dlg.focusWidget()->objectName(), QString("m_timeText[%1]").arg(f));
            QTest::keyClicks(dlg.focusWidget(), time(f));
            if (f + 1 < kPictures)
                QTest::keyClick(dlg.focusWidget(), Qt::Key_Tab);
        }
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
    });
    Frame().OnCommand(cmd::kTrayCubic);
    scripted.QueueAnswer<CFlightTimesDlg>([&](CFlightTimesDlg& d) {
        for (int f = 0; f < kPictures; ++f)
            d.m_timeText[f] = time(f).toStdString();
    });
    replay.OnCommand(cmd::kTrayCubic);
    ASSERT_EQ(View().m_fitInvalid, 0);
    EXPECT_NEAR(View().m_horizontalCoef[1], kVx, 0.01 * kVx);
    EXPECT_NEAR(View().m_verticalCoef[1], kVy, 0.01 * kVy);
    EXPECT_EQ(Frame().PaneText(0).toStdString(), "1 figuras sin completar no entran en el ajuste");
    // The "Datos sobre CG" panel shows what the README says it shows: Vx
    // 7.991 m/s, Vy 2.997 m/s, the angle 20.558 degrees.
    struct Shown {
        const std::string& text;
        double readme, within;
    };
    const CTakeoffDataDlg& panel = View().m_takeoffPanel;
    for (const Shown& shown :
         {Shown{panel.m_vxText, 7.991, 0.0005}, Shown{panel.m_vyText, 2.997, 0.0005},
          Shown{panel.m_angleText, 20.558, 0.0005}})
        EXPECT_NEAR(std::atof(shown.text.c_str()), shown.readme, shown.within) << shown.text;

    // 6. "Trayectorias > Grabar" with a name ending in .txt.
    const QString path = TempPath("salto.txt");
    WhenModalOpens<QFileDialog>([&](QFileDialog& dlg) {
        dlg.selectFile(path);
        QMetaObject::invokeMethod(&dlg, "accept");
    });
    Frame().OnCommand(cmd::kSaveResults);
    const std::string saved = ReadFile(path.toStdString());
    bool fallback = false;
    EXPECT_EQ(saved, FormatDataText(replay, fallback));
    // Metres a second, not pixels: "X = (+7.998) *t  + ...".
    const std::size_t x = saved.find("X = (");
    ASSERT_NE(x, std::string::npos) << saved;
    EXPECT_NEAR(std::atof(saved.c_str() + x + 5), kVx, 0.01 * kVx) << saved;
    scripted.CheckScriptUsed();

    // "Calculos > Cinemática" beside the view; the README's picture of it
    // when KVX_WALKTHROUGH_SHOT names a file.
    Frame().CommandAction(cmd::kKinematics)->trigger();
    ASSERT_NE(Frame().KinematicsWindow(), nullptr);
    EXPECT_EQ(Frame().KinematicsWindow()->TimeBaseText().toStdString(),
              CVorView::TimeBaseText(TimeBase::FlightTimes, 25));
    if (qEnvironmentVariableIsSet("KVX_WALKTHROUGH_SHOT")) {
        Frame().resize(1600, 900);
        Frame().KinematicsWindow()->SetCurrentPlot(CKinematicsWindow::kCgVelocity);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Frame().size() == QSize(1600, 900); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(Frame().grab().save(qEnvironmentVariable("KVX_WALKTHROUGH_SHOT")));
    }
}

}  // namespace
