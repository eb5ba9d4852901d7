// Placeholder until the dialog library lands: every dialog ends as Cancel and
// each panel is a bare window.
#include "app/dialogs/qt_dialogs.h"

#include <map>

namespace {
// Keyed by the owning object, since the class has no data members. Indexing with an unknown owner
// adds an empty entry.
std::map<const QtPanels*, std::map<PanelId, QWidget*>>& PanelWindows() {
    static std::map<const QtPanels*, std::map<PanelId, QWidget*>> windows;
    return windows;
}
std::map<const QtPanels*, QWidget*>& PanelParents() {
    static std::map<const QtPanels*, QWidget*> parents;
    return parents;
}
}  // namespace

DialogResult RunQtDialog(QWidget*, DialogData&, ProfileStore&) {
    return DialogResult::Cancel;
}

QtPanels::QtPanels(QWidget* parent) {
    PanelParents()[this] = parent;
}

// The panels are children of the parent widget, which deletes its children, so this object must go
// before the parent does.
QtPanels::~QtPanels() {
    for (auto& [id, w] : PanelWindows()[this])
        delete w;
    // A later object may get the same address and would inherit entries left behind.
    PanelWindows().erase(this);
    PanelParents().erase(this);
}

// A hidden panel still exists; only Destroy removes it.
bool QtPanels::Exists(PanelId id) const {
    return Window(id) != nullptr;
}

void QtPanels::Create(PanelId id, DialogData&) {
    if (Exists(id))
        return;
    auto* w = new QWidget(PanelParents()[this], Qt::Tool);
    PanelWindows()[this][id] = w;
    w->show();
}

void QtPanels::Show(PanelId id, bool show) {
    if (QWidget* w = Window(id))
        w->setVisible(show);
}

void QtPanels::UpdateData(PanelId, DialogData&, bool) {}

void QtPanels::Destroy(PanelId id) {
    auto& windows = PanelWindows()[this];
    auto it = windows.find(id);
    if (it == windows.end())
        return;
    delete it->second;
    // Without this, Exists would report a deleted window and Create would refuse to make a new
    // one.
    windows.erase(it);
}

QWidget* QtPanels::Window(PanelId id) const {
    auto& windows = PanelWindows()[this];
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second;
}
