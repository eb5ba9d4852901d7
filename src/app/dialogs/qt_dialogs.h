#pragma once
#include <QWidget>
#include "view/dialog_data.h"
#include "view/platform.h"
// Runs the Qt dialog of `data` (chosen by data.Name()) modally over `parent`:
// members to widgets through Exchange, then data.OnInitDialog(profile); on OK
// widgets back to members; the close box runs data.OnClose(profile) and ends
// as Cancel.
DialogResult RunQtDialog(QWidget* parent, DialogData& data, ProfileStore& profile);
// The two modeless result panels as tool windows over `parent`.
class QtPanels {
public:
    explicit QtPanels(QWidget* parent);
    ~QtPanels();
    bool Exists(PanelId id) const;
    void Create(PanelId id, DialogData& data);   // created visible, members to controls
    void Show(PanelId id, bool show);
    void UpdateData(PanelId id, DialogData& data, bool saveAndValidate);
    void Destroy(PanelId id);
    QWidget* Window(PanelId id) const;  // null when none
};
