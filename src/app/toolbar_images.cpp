// Drawings of the toolbar buttons. Each is a small pictogram of what the
// command does: a ruler with its axis letter for the scales, a tape for the
// distances, an arc for the angles, a stick figure for the captures, a
// dotted parabola for the trajectories, arrows for stepping.
#include "app/toolbar_images.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "app/command_tables.h"

namespace {

const QColor kInk(0, 0, 0);
const QColor kBlue(0, 0, 160);
const QColor kRed(192, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kGrey(128, 128, 128);
const QColor kYellow(255, 255, 0);

// The font size is in pixels, so a letter fills the same part of the image at any screen
// resolution. The font and pen stay changed in p: a caller that draws lines afterwards sets its
// pen again.
void Letter(QPainter& p, const QRect& r, const QString& text, const QColor& c, int px = 8) {
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

// A ruler with ticks, horizontal or vertical, and a label.
void Scale(QPainter& p, bool vertical, const QString& label) {
    p.setPen(QPen(kBlue, 1));
    if (vertical) {
        p.drawLine(3, 1, 3, 14);
        for (int y = 2; y <= 14; y += 3)
            p.drawLine(3, y, 5, y);
        Letter(p, QRect(6, 0, 10, 16), label, kRed);
    } else {
        p.drawLine(1, 12, 14, 12);
        for (int x = 2; x <= 14; x += 3)
            p.drawLine(x, 10, x, 12);
        Letter(p, QRect(0, 0, 16, 10), label, kRed);
    }
}

// Two end marks joined by a line, with a label.
void Distance(QPainter& p, const QString& label) {
    p.setPen(QPen(kInk, 1));
    p.drawLine(2, 13, 13, 3);
    p.setBrush(kYellow);
    p.drawEllipse(QRect(1, 11, 3, 3));
    p.drawEllipse(QRect(11, 2, 3, 3));
    if (!label.isEmpty())
        Letter(p, QRect(0, 0, 8, 8), label, kRed, 7);
}

void Angle(QPainter& p, int points) {
    p.setPen(QPen(kInk, 1));
    p.drawLine(2, 13, 14, 13);
    p.drawLine(2, 13, 12, 3);
    p.setPen(QPen(kRed, 1));
    // The rectangle is centred on (2, 13), where the two lines meet. Qt counts arcs in sixteenths
    // of a degree, anticlockwise from three o'clock, so 45 * 16 ends on the second line, which
    // rises 10 pixels over 10.
    p.drawArc(QRect(-4, 7, 12, 12), 0, 45 * 16);
    Letter(p, QRect(8, 3, 8, 9), QString::number(points), kBlue, 7);
}

// The brush is left alone: with a new painter's empty brush the head is a ring, so callers set a
// brush only after this.
void StickFigure(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 1));
    p.drawEllipse(QRect(6, 0, 4, 4));
    p.drawLine(8, 4, 8, 9);
    p.drawLine(8, 5, 4, 8);
    p.drawLine(8, 5, 12, 8);
    p.drawLine(8, 9, 5, 14);
    p.drawLine(8, 9, 11, 14);
}

void Figure(QPainter& p, const QString& count) {
    StickFigure(p, kInk);
    // The number goes over the legs, so it is drawn after them.
    Letter(p, QRect(0, 9, 16, 7), count, kRed, 6);
}

void Arrow(QPainter& p, bool forward) {
    QPainterPath path;
    if (forward) {
        path.moveTo(4, 3);
        path.lineTo(12, 8);
        path.lineTo(4, 13);
    } else {
        path.moveTo(12, 3);
        path.lineTo(4, 8);
        path.lineTo(12, 13);
    }
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kGreen);
    p.drawPath(path);
}

void Parabola(QPainter& p, bool dotted) {
    p.setPen(QPen(dotted ? kGrey : kBlue, 1));
    QPainterPath path;
    path.moveTo(1, 14);
    // The control point lies above the image, but the curve only goes halfway to it: at t = 0.5, y
    // is 3.5 - 3 + 3.5 = 4, the highest point.
    path.quadTo(8, -6, 15, 14);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    if (dotted) {
        p.setPen(kRed);
        p.setBrush(kRed);
        for (int x : {2, 5, 8, 11, 14}) {
            // The x values of the three curve points, 1, 8 and 15, are evenly spaced, so x grows
            // evenly with t and can be turned back into it. For x = 5, t is 4 / 14 and y comes to
            // 5.8, cut to 5.
            const double t = (x - 1) / 14.0;
            const int y =
                static_cast<int>((1 - t) * (1 - t) * 14 + 2 * (1 - t) * t * -6 + t * t * 14);
            // The outline adds a pixel to the 2 x 2 rectangle, so the dot covers 3 x 3 pixels
            // around (x, y).
            p.drawRect(QRect(x - 1, y - 1, 2, 2));
        }
    }
}

void Disk(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRect(QRect(2, 2, 11, 11));
    p.setBrush(Qt::white);
    p.drawRect(QRect(4, 2, 7, 4));
    p.setBrush(kGrey);
    p.drawRect(QRect(5, 9, 5, 4));
}

void Cross(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2));
    p.drawLine(9, 8, 14, 14);
    p.drawLine(14, 8, 9, 14);
}

// k is the image's place in the strip. Parts cover one another in the order drawn, and an index
// with no case leaves its image transparent.
void Draw(QPainter& p, int k) {
    switch (k) {
        case 0:
            Scale(p, false, "X");
            break;
        case 1:
            Scale(p, true, "Y");
            break;
        case 2:
            Distance(p, "");
            break;
        case 3:
            Scale(p, false, "X1");
            break;
        case 4:
            Scale(p, true, "Y1");
            break;
        case 5:
            Distance(p, "1");
            break;
        case 6:  // horizontal reference
            p.setPen(QPen(kBlue, 2));
            p.drawLine(1, 8, 14, 8);
            Letter(p, QRect(0, 0, 16, 7), "H", kRed, 7);
            break;
        case 7:
            Angle(p, 2);
            break;
        case 8:
            Angle(p, 3);
            break;
        case 9:
            Figure(p, "13");
            break;
        case 10:
            Figure(p, "21");
            break;
        case 11:  // centre of gravity shown
            StickFigure(p, kGrey);
            p.setPen(QPen(kRed, 1));
            p.setBrush(kRed);
            p.drawEllipse(QRect(6, 6, 4, 4));
            break;
        case 12:  // which figures are visible
            StickFigure(p, kInk);
            p.setPen(QPen(kBlue, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRect(0, 4, 6, 4));
            p.drawPoint(3, 6);
            break;
        case 13:  // delete the active figure
            StickFigure(p, kGrey);
            Cross(p, kRed);
            break;
        case 14:
            Parabola(p, true);
            break;
        case 15:
            Disk(p);
            break;
        case 16:  // flight fit
            Parabola(p, false);
            Letter(p, QRect(4, 7, 8, 9), "v", kRed, 8);
            break;
        case 17:  // kinematics plots: axes, a curve and its points
            p.setPen(QPen(kInk, 1));
            p.drawLine(2, 1, 2, 14);
            p.drawLine(2, 14, 15, 14);
            p.setPen(QPen(kBlue, 1));
            p.drawLine(3, 12, 7, 5);
            p.drawLine(7, 5, 10, 8);
            p.drawLine(10, 8, 14, 2);
            p.setPen(QPen(kRed, 1));
            p.setBrush(kRed);
            for (const QPoint& c : {QPoint(7, 5), QPoint(10, 8)})
                p.drawRect(QRect(c.x() - 1, c.y() - 1, 2, 2));
            break;
        case 18:  // origin
            p.setPen(QPen(kInk, 1));
            p.drawLine(3, 1, 3, 13);
            p.drawLine(3, 13, 15, 13);
            p.setPen(QPen(kBlue, 2));
            p.drawEllipse(QRect(1, 11, 4, 4));
            break;
        case 19:  // clear references
            Scale(p, false, "");
            Cross(p, kRed);
            break;
        case 20:  // clear data
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRect(2, 1, 9, 12));
            for (int y = 4; y <= 10; y += 3)
                p.drawLine(4, y, 9, y);
            Cross(p, kRed);
            break;
        case 21:  // about
            p.setPen(QPen(kBlue, 1));
            p.setBrush(kBlue);
            p.drawEllipse(QRect(1, 1, 14, 14));
            Letter(p, QRect(1, 1, 14, 14), "i", Qt::white, 11);
            break;
        case 22:
            Arrow(p, false);
            break;
        case 23:
            Arrow(p, true);
            break;
        default:
            break;
    }
}

}  // namespace

QImage ToolbarStrip() {
    QImage strip(24 * kToolbarImageSize, kToolbarImageSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the drawings cover only part of each image and rely on
    // the rest being transparent.
    strip.fill(Qt::transparent);
    for (int k = 0; k < 24; ++k) {
        // A painter for each image starts with Qt's default pen and brush, so nothing set by one
        // drawing reaches the next; StickFigure counts on that for its hollow head.
        QPainter p(&strip);
        p.translate(k * kToolbarImageSize, 0);
        // The clip is set after the shift, so it is in the image's own coordinates and keeps
        // strokes out of the neighbours.
        p.setClipRect(QRect(0, 0, kToolbarImageSize, kToolbarImageSize));
        Draw(p, k);
    }
    return strip;
}

// Part images do not count: a strip 40 wide holds 40 / 16 = 2. A higher strip passes too, as
// ToolbarImage takes only the top 16 rows.
bool ToolbarStripFits(const QImage& strip, int images) {
    return !strip.isNull() && images >= 0 && strip.height() >= kToolbarImageSize &&
           strip.width() / kToolbarImageSize >= images;
}

int ToolbarButtonCount() {
    int count = 0;
    // A 0 in the table is a separator and adds nothing; the comparison adds 1 for every other id.
    for (int id : kToolbarButtons)
        count += id != 0;
    return count;
}

// The result has its own pixels, so the strip may go afterwards. An index past the end gives no
// error: QImage::copy fills what lies outside the strip with zeros.
QImage ToolbarImage(const QImage& strip, int k) {
    return strip.copy(k * kToolbarImageSize, 0, kToolbarImageSize, kToolbarImageSize);
}
