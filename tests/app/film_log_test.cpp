// "Registro del video": what the decoder says about a damaged film reaches
// the window, on opening it and while stepping through it, and only then.
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>

#include "app/app_fixture.h"
#include "app/film_log_window.h"
#include "app/status_pane.h"
#include "support/modal_dialog.h"
#include "view/commands.h"

namespace {

// A copy of the 1080p test film (three pictures, the first a key frame
// filling about half the file, the last from about 70 % of it) with bytes
// overwritten at the given fractions of its length.
QString DamagedFilm(const QString& path, std::initializer_list<double> at) {
    QFile source(QString(KVX_VIEW_FILM_DIR) + "/wide.mp4");
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = source.readAll();
    for (double fraction : at) {
        const qsizetype start = static_cast<qsizetype>(fraction * bytes.size());
        for (qsizetype i = start; i < start + 64 && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 37) & 0xFF);
    }
    QFile damaged(path);
    if (!damaged.open(QIODevice::WriteOnly) || damaged.write(bytes) != bytes.size())
        return QString();
    return path;
}

bool NoticeShows(CMainFrame& frame) {
    return frame.FilmLogNotice()->isVisible() &&
           frame.FilmLogNotice()->text().contains("del video");
}

TEST_F(AppTest, ADamagedFilmsDecoderErrorsAreShownInTheFilmLog) {
    struct Case {
        const char* what;
        std::initializer_list<double> damage;
        int steps;  // pictures stepped after opening
    };
    const Case cases[] = {
        {"the first picture damaged: said on opening", {0.25}, 0},
        {"the last picture damaged: said while stepping", {0.85}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = DamagedFilm(TempPath("salto dañado.mp4"), c.damage);
        ASSERT_FALSE(path.isEmpty());
        CMainFrame& frame = Start({"kinovex", path});
        ASSERT_EQ(View().m_sourceKind, SourceKind::Film);
        for (int i = 0; i < c.steps; ++i)
            frame.OnCommand(cmd::kNextImage);
        // The decoder may speak from its own threads: the notice comes when
        // the window has taken its lines.
        ASSERT_TRUE(QTest::qWaitFor([&] { return NoticeShows(frame); }, 10000));
        EXPECT_EQ(frame.FilmLogWindow(), nullptr);  // nothing opens by itself
        // No taller than the panes: the view keeps its height.
        EXPECT_LE(frame.FilmLogNotice()->height(), frame.Pane(1)->height());
        EXPECT_LE(frame.FilmLogNotice()
                      ->sizeHint()
                      .boundedTo(frame.FilmLogNotice()->maximumSize())
                      .height(),
                  frame.Pane(1)->sizeHint().height());

        // The notice opens the log: the film by its name, the decoder's
        // error once, without the context's address.
        QTest::mouseClick(frame.FilmLogNotice(), Qt::LeftButton);
        CFilmLogWindow* log = frame.FilmLogWindow();
        ASSERT_NE(log, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return log->isVisible(); }));
        EXPECT_EQ(log->windowTitle(), QString::fromUtf8("Registro del video"));
        const QString text = log->Text();
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("salto dañado.mp4\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression("\n  \\[h264\\] error while decoding MB")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(" @ 0x")) << text.toStdString();
        // Each text once: a repeat is counted, not shown again.
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), lines.size())
            << text.toStdString();
        Stop();
    }
}

// The notice is about the film opened last: a still picture opened after it
// takes it away (the log keeps what it said); a film that cannot be opened
// brings it back over the picture still shown, with why, in the log too
// when it was closed meanwhile.
TEST_F(AppTest, TheFilmLogsNoticeFollowsWhatIsShown) {
    const QString damaged = DamagedFilm(TempPath("roto.mp4"), {0.25});
    ASSERT_FALSE(damaged.isEmpty());
    CMainFrame& frame = Start({"kinovex", damaged});
    ASSERT_TRUE(QTest::qWaitFor([&] { return NoticeShows(frame); }, 10000));

    frame.OpenDroppedPath(KVX_SAMPLE_DIR "/salto001.jpg");
    ASSERT_EQ(View().m_sourceKind, SourceKind::Jpeg);
    EXPECT_TRUE(frame.FilmLogNotice()->isHidden());
    frame.OnCommand(cmd::kFilmLog);
    ASSERT_NE(frame.FilmLogWindow(), nullptr);
    EXPECT_TRUE(frame.FilmLogWindow()->Text().startsWith("roto.mp4\n"));

    // An MP4 with its type box and nothing else: no movie box to read.
    QFile empty(TempPath("sin_moov.mp4"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write(
        QByteArray("\0\0\0\x14"
                   "ftypisom\0\0\x02\0"
                   "isommp41",
                   20));
    empty.close();
    // Closed meanwhile: shown again by its own toggle, it shows what came
    // while it was closed.
    frame.FilmLogWindow()->hide();
    bool told = false;
    WhenModalOpens<QMessageBox>([&](QMessageBox& box) {
        told = true;
        box.accept();
    });
    frame.OpenDroppedPath(TempPath("sin_moov.mp4"));
    EXPECT_TRUE(told);  // the open says it failed
    ASSERT_EQ(View().m_sourceKind, SourceKind::Jpeg);
    EXPECT_TRUE(NoticeShows(frame));
    frame.FilmLogWindow()->toggleViewAction()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.FilmLogWindow()->isVisible(); }));
    EXPECT_TRUE(frame.FilmLogWindow()->Text().contains("sin_moov.mp4\n  [mov,mp4,m4a,3gp,3g2,mj2]"))
        << frame.FilmLogWindow()->Text().toStdString();
    EXPECT_TRUE(frame.FilmLogWindow()->Text().contains("moov atom not found"));
}

// A sound film says nothing: no notice, and the log, opened from the menu,
// says so.
TEST_F(AppTest, ASoundFilmLeavesTheFilmLogEmpty) {
    CMainFrame& frame = Start({"kinovex", QString(KVX_VIEW_FILM_DIR) + "/wide.mp4"});
    ASSERT_EQ(View().m_sourceKind, SourceKind::Film);
    frame.OnCommand(cmd::kLastFrame);
    frame.OnCommand(cmd::kFirstFrame);
    frame.PollFilmLog();
    EXPECT_FALSE(frame.FilmLogNotice()->isVisible());
    frame.OnCommand(cmd::kFilmLog);
    ASSERT_NE(frame.FilmLogWindow(), nullptr);
    EXPECT_EQ(frame.FilmLogWindow()->Text(), QString::fromUtf8("(sin mensajes)"))
        << frame.FilmLogWindow()->Text().toStdString();
}

}  // namespace
