// The two pictures the dialogs show: a digitized stick figure (102) and a
// figure in flight over its path (116), drawn here rather than loaded.
#include <QPainter>
#include <QPainterPath>

#include "app/dialogs/template_window.h"

namespace {

void StickFigure(QPainter& p, const QColor& colour, qreal dx, qreal dy, qreal lean) {
    p.save();
    p.translate(dx, dy);
    p.rotate(lean);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, -11), 3, 3);                                     // head
    p.drawLine(QPointF(0, -8), QPointF(0, 2));                                // trunk
    p.drawPolyline(QPolygonF({{-6, 0}, {-3, -5}, {3, -5}, {7, -9}}));         // arms
    p.drawPolyline(QPolygonF({{-5, 11}, {-2, 6}, {0, 2}, {4, 7}, {3, 12}}));  // legs
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    p.drawEllipse(QPointF(0, -1), 1.5, 1.5);  // centre of gravity
    p.restore();
}

}  // namespace

QPixmap DialogIcon(int icon) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (icon == kIconJumper) {
        QPainterPath path(QPointF(2, 30));
        path.quadTo(QPointF(16, -6), QPointF(30, 30));
        p.setPen(QPen(QColor(0, 128, 0), 1, Qt::DashLine));
        p.drawPath(path);
        StickFigure(p, QColor(0, 0, 160), 17, 15, 25);
    } else {
        p.setPen(QPen(QColor(128, 128, 128), 1));
        p.setBrush(QColor(255, 255, 224));
        p.drawRect(QRectF(1.5, 1.5, 29, 29));
        StickFigure(p, QColor(0, 0, 160), 16, 17, 0);
    }
    return pixmap;
}
