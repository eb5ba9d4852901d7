#include "app/dialogs/qt_dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QtGlobal>
#include <functional>
#include <utility>

#include "app/dialogs/template_window.h"

namespace {

Qt::WindowFlags ModalFlags(FrameStyle frame) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    switch (frame) {
        case FrameStyle::CaptionAndClose:
            flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            break;
        case FrameStyle::CaptionOnly:
            flags |= Qt::WindowTitleHint;
            break;
        case FrameStyle::NoTitle:
            break;
    }
    return flags;
}

// A modal dialog whose close box (or Alt+F4) first runs the data class's
// OnClose, then ends as Cancel does.
class ModalDialog : public TemplateWindow {
public:
    ModalDialog(const DialogTemplate& t, QWidget* parent, std::function<void()> onClose)
        : TemplateWindow(t, parent, ModalFlags(t.frame)), m_onClose(std::move(onClose)) {}

protected:
    void closeEvent(QCloseEvent* e) override {
        if (isVisible() && m_onClose)
            m_onClose();
        TemplateWindow::closeEvent(e);
    }

private:
    std::function<void()> m_onClose;
};

const char* PanelTemplateName(PanelId id) {
    return id == PanelId::TakeoffData ? "CTakeoffDataDlg" : "CMeasureResultsDlg";
}

std::size_t Slot(PanelId id) {
    return id == PanelId::TakeoffData ? 0 : 1;
}

}  // namespace

// A result panel. Esc and the close box only hide it; Enter first copies the
// controls into the members, then hides it, as Ok does for a modeless dialog.
class PanelWindow : public TemplateWindow {
public:
    PanelWindow(const DialogTemplate& t, QWidget* parent, DialogData& data)
        : TemplateWindow(t, parent,
                         Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
          m_data(&data) {}

    void SetData(DialogData& data) { m_data = &data; }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const bool plain = e->modifiers() == Qt::NoModifier ||
                           (e->key() == Qt::Key_Enter && e->modifiers() == Qt::KeypadModifier);
        if (enter && plain) {
            FromControls(*m_data);
            hide();
            return;
        }
        TemplateWindow::keyPressEvent(e);
    }

private:
    DialogData* m_data;
};

DialogResult RunQtDialog(QWidget* parent, DialogData& data, ProfileStore& profile) {
    const DialogTemplate* t = FindDialogTemplate(data.Name());
    if (!t || t->name == PanelTemplateName(PanelId::TakeoffData) ||
        t->name == PanelTemplateName(PanelId::MeasureResults)) {
        qWarning("RunQtDialog: no dialog for %s", data.Name());
        return DialogResult::Cancel;
    }
    ModalDialog dialog(*t, parent, [&data, &profile] { data.OnClose(profile); });
    dialog.ToControls(data);
    data.OnInitDialog(profile);
    dialog.FocusFirstTabStop();
    dialog.PlaceOver(parent);
    if (dialog.exec() != QDialog::Accepted)
        return DialogResult::Cancel;
    dialog.FromControls(data);
    return DialogResult::Ok;
}

QtPanels::QtPanels(QWidget* parent) : m_parent(parent) {}

QtPanels::~QtPanels() {
    Destroy(PanelId::MeasureResults);
    Destroy(PanelId::TakeoffData);
}

PanelWindow* QtPanels::Find(PanelId id) const {
    return m_windows[Slot(id)].data();
}

bool QtPanels::Exists(PanelId id) const {
    return Find(id) != nullptr;
}

void QtPanels::Create(PanelId id, DialogData& data) {
    Destroy(id);
    const DialogTemplate* t = FindDialogTemplate(PanelTemplateName(id));
    auto* window = new PanelWindow(*t, m_parent.data(), data);
    window->ToControls(data);
    window->PlaceOver(m_parent.data());
    m_windows[Slot(id)] = window;
    window->show();
}

void QtPanels::Show(PanelId id, bool show) {
    if (PanelWindow* window = Find(id))
        window->setVisible(show);
}

void QtPanels::UpdateData(PanelId id, DialogData& data, bool saveAndValidate) {
    PanelWindow* window = Find(id);
    if (!window)
        return;
    window->SetData(data);
    if (saveAndValidate)
        window->FromControls(data);
    else
        window->ToControls(data);
}

void QtPanels::Destroy(PanelId id) {
    delete Find(id);
    m_windows[Slot(id)] = nullptr;
}

QWidget* QtPanels::Window(PanelId id) const {
    return Find(id);
}
