// A running application on a profile of its own (an INI file in a temporary
// folder), with helpers to start, stop and start again.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/main_frame.h"
#include "app/view_widget.h"
#include "app/vor_app.h"
#include "view/view.h"

// Runs the application inside the test on a profile in a temporary folder. Start waits until the
// window is exposed, and Frame, View and Widget may be used only between Start and Stop. The
// folder outlives Stop, so a second Start in the same test finds the first run's profile.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { Stop(); }

    QString ProfilePath() const { return m_dir.filePath("kinovex.ini"); }
    QString ProfileText() const {
        QFile f(ProfilePath());
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll());
    }
    QString TempPath(const QString& name) const { return m_dir.filePath(name); }

    CMainFrame& Start(QStringList args = {"kinovex"}) {
        m_app = std::make_unique<CVorApp>(ProfilePath());
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(m_app->InitInstance(args));
        CMainFrame* frame = m_app->MainFrame();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        return *frame;
    }
    void Stop() {
        // A test may stop the application itself before TearDown does so again.
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
    }
    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CVorView& View() { return *m_app->MainFrame()->View(); }
    CViewWidget& Widget() { return *m_app->MainFrame()->ViewWidget(); }

    QTemporaryDir m_dir;
    std::unique_ptr<CVorApp> m_app;
};
