// Command ids, the accelerator table and the routing of the view.
#include "support/view_fixture.h"

namespace {

TEST(Accelerators, KeysSendTheirTableCommands) {
    struct Case {
        const char* key;
        int command;
    };
    const Case cases[] = {
        {"Right", cmd::kNextLandmark},
        {"Left", cmd::kPreviousLandmark},
        {"Up", cmd::kTrajectoryBack},
        {"Down", cmd::kTrajectoryForward},
        {"Space", cmd::kNextImage},
        {"F1", cmd::kTakeoffPanel},
        {"Ctrl+T", cmd::kNextTrajectory},
        {"ctrl+t", cmd::kNextTrajectory},
        {"Ctrl+R", cmd::kPreviousTrajectory},
        {"Ctrl+Alt+P", cmd::kFixedPoint},
        {"Alt+Ctrl+P", cmd::kFixedPoint},
        {"Ctrl+V", cmd::kEditPaste},
        {"Shift+Insert", cmd::kEditPaste},
        {"Shift+Delete", cmd::kEditCut},
        {"F6", cmd::kNextPane},
        {"Shift+F6", cmd::kPrevPane},
        {"Alt+Backspace", cmd::kEditUndo},
        {"Ctrl+Z", cmd::kEditUndo},
        // Key labels of the menu that have no accelerator.
        {"Ctrl+2", 0},
        {"Ctrl+3", 0},
        {"Ctrl+G", 0},
        {"Ctrl+B", 0},
        {"Ctrl+M", 0},
        {"Ctrl+P", 0},
        {"Alt+P", 0},
        {"", 0},
        {"Ctrl+", 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(AcceleratorCommand(k.key), k.command) << k.key;
}

using CommandsTest = ViewTest;

TEST_F(CommandsTest, EachModeCommandArmsItsFlagAndGreysItself) {
    struct Case {
        int command;
        int CVorView::*flag;
    };
    const Case cases[] = {
        {cmd::kDistance, &CVorView::m_idleDistance},
        {cmd::kDistance1, &CVorView::m_idleDistance1},
        {cmd::kAngleRef, &CVorView::m_idleAngleRef},
        {cmd::kAngle2, &CVorView::m_idleAngle2},
        {cmd::kAngle3, &CVorView::m_idleAngle3},
        {cmd::kDigitize21, &CVorView::m_idleDigitize21},
        {cmd::kDigitize13, &CVorView::m_idleDigitize13},
        {cmd::kMarkTrajectory, &CVorView::m_idleTrajectory},
    };
    for (const Case& k : cases) {
        view->OnCommand(k.command);
        EXPECT_EQ((*view).*(k.flag), 0) << k.command;
        EXPECT_FALSE(view->IsCommandEnabled(k.command));
        int armed = 0;
        for (int f : {view->m_idleScaleX, view->m_idleScaleY, view->m_idleAngle2,
                      view->m_idleAngle3, view->m_idleDigitize21, view->m_idleDigitize13,
                      view->m_idleDistance, view->m_idleAngleRef, view->m_idleScaleX1,
                      view->m_idleScaleY1, view->m_idleDistance1, view->m_idleTrajectory}) {
            armed += f == 0;
        }
        EXPECT_EQ(armed, 1) << k.command;
    }
}

TEST_F(CommandsTest, ModePromptsInPane0) {
    struct Case {
        int command;
        const char* prompt;
    };
    const Case cases[] = {
        {cmd::kAngle2, " Marca dos ptos"},
        {cmd::kAngle3, " Marca tres ptos"},
        {cmd::kAngleRef, " Marcar Referencia Angular"},
        {cmd::kDistance, " Marca dos ptos para medir"},
        {cmd::kOrigin, " Marca el origen"},
        {cmd::kFixedPoint, " Punto Fijo"},
    };
    for (const Case& k : cases) {
        view->OnCommand(k.command);
        EXPECT_EQ(platform.panes[0], k.prompt);
    }
    for (int id : {cmd::kScaleX, cmd::kScaleY, cmd::kScaleX1, cmd::kScaleY1}) {
        QueueScaleAnswer(platform, "1");
        view->OnCommand(id);
    }
    EXPECT_EQ(platform.panes[0], " Marcar Referencia Vertical 1");
}

}  // namespace
