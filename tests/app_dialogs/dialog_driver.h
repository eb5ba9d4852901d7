// Helpers that open a dialog modally and act on it through its widgets from
// inside its event loop.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/qt_dialogs.h"
#include "headless/memory_profile.h"


// Runs the dialog of `data` with RunQtDialog; `act` gets the open dialog once
// its event loop runs. A dialog still open after `act` and a grace period is
// cancelled and fails the test, so a broken ending cannot hang the run.
DialogResult Drive(DialogData& data, ProfileStore& profile,
                   const std::function<void(QDialog&)>& act, QWidget* parent = nullptr);

// The child of `dlg` with the template id `id`, or null.
QWidget* ControlById(QWidget& dlg, int id);
// The template ids of the controls the Tab key visits, in focus-chain order.
std::vector<int> TabStopIds(QWidget& window);
