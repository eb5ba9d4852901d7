// "Cinemática": a dockable window beside the view with the jump's plots
// against time, drawn with Qt Charts: the centre of gravity's position and
// velocity (with the flight fit's curves when a fit exists), the joint
// angles the user ticks, and each trajectory's speed. Points of figures that
// take part in the fit (the visible ones) are filled, the others hollow.
// Everything comes from the view's kinematics (analysis layer); the window
// only draws it, and is refreshed after every handler while it is shown.
#pragma once

#include <QDockWidget>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "analysis/kinematics.h"

class CVorView;
class QChart;
class QChartView;
class QLabel;
class QListWidget;
class QTabWidget;

class CKinematicsWindow : public QDockWidget {
    Q_OBJECT
public:
    enum Plot { kCgPosition, kCgVelocity, kAngles, kTrajectories, kPlotCount };

    CKinematicsWindow(const CVorView& view, QWidget* parent);

    // Recomputes the kinematics from the view and redraws every plot.
    void Refresh();
    // Refresh when anything the plots show has changed since the last one.
    void RefreshIfChanged();
    // Which angles the angle plot shows (JointAngle order).
    void ShowAngle(int angle, bool shown);

    QChart* Chart(Plot plot) const;
    // The plot shown in the tabs.
    Plot CurrentPlot() const;
    void SetCurrentPlot(Plot plot);
    // The plot drawn at `size` pixels, as it is exported.
    QImage Render(Plot plot, QSize size) const;
    // Saves the plot as PNG or SVG, chosen by the extension of `path`
    // (".svg", else PNG); false when the file could not be written.
    bool SavePlot(Plot plot, const QString& path) const;
    // The text that says which time base the plots use.
    QString TimeBaseText() const;

    static constexpr int kExportWidth = 1000;
    static constexpr int kExportHeight = 620;

private:
    void Build();
    void DrawCgPosition();
    void DrawCgVelocity();
    void DrawAngles();
    void DrawTrajectories();
    void SaveCurrentPlotAs(const char* filter, const char* extension);

    const CVorView& m_view;
    Kinematics m_kinematics;
    std::string m_drawn;  // what the plots were last drawn from
    QTabWidget* m_tabs = nullptr;
    QChartView* m_charts[kPlotCount] = {};
    QListWidget* m_angleChoice = nullptr;
    QLabel* m_timeBase = nullptr;
};
