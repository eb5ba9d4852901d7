/*
 * Opens a dialog through RunQtDialog, which blocks until the dialog ends, so the test's action has
 * to be queued before that call and runs inside the dialog's event loop. The other two functions
 * identify controls by the template id stored as a widget property, so a test can name a control
 * whatever its object name.
 */
#include "app_dialogs/dialog_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QVariant>

#include "app/dialogs/template_window.h"
#include "support/modal_dialog.h"

DialogResult Drive(DialogData& data, ProfileStore& profile,
                   const std::function<void(QDialog&)>& act, QWidget* parent) {
    bool acted = false;
    WhenModalOpens<QDialog>([&](QDialog& dlg) {
        acted = true;
        act(dlg);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the dialog did not end";
            dlg->reject();
        }
    });
    // The clock starts before the dialog opens, so `act` spends from the same five seconds.
    guard.start(5000);
    const DialogResult result = RunQtDialog(parent, data, profile);
    EXPECT_TRUE(acted);
    return result;
}

QWidget* ControlById(QWidget& dlg, int id) {
    for (QWidget* w : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->property(kControlIdProperty).toInt() == id)
            return w;
    }
    return nullptr;
}

std::vector<int> TabStopIds(QWidget& window) {
    std::vector<int> ids;
    // The focus chain is a ring; coming back to the window ends the walk.
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if (w->parentWidget() == &window && (w->focusPolicy() & Qt::TabFocus))
            ids.push_back(w->property(kControlIdProperty).toInt());
    }
    return ids;
}
