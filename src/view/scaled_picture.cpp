/*
 * Puts a picture on the canvas from one of three sources: its own rows at 1:1, a part the caller
 * had scaled beforehand, or a cached part that is remade when its key changes. Build scales with a
 * scaler of its own and leaves the cache alone. After Release the next Draw that needs the cache
 * fills it again.
 */
#include "view/scaled_picture.h"

#include <cmath>

void ScaledPicture::Build(const PictureRows& picture, const ViewTransform& t, const Rect& client,
                          Part& part) {
    PictureScaler scaler;
    scaler.Scale(picture, Placement(t, client), part);
}

bool ScaledPicture::Scales(const ViewTransform& t) {
    // A fractional offset counts as scaling even at scale 1: x = 10.5 scales, x = -3 does not.
    return !(t.scale == 1.0 && t.x == std::floor(t.x) && t.y == std::floor(t.y));
}

void ScaledPicture::Draw(Canvas& canvas, const PictureRows& picture, const ViewTransform& t,
                         const Rect& client, const ScaledPart* ready) {
    // Missing rows are acceptable only when a ready part will be drawn, as that path never reads
    // them.
    if (picture.width <= 0 || picture.height <= 0 ||
        (picture.bits == nullptr && (ready == nullptr || !Scales(t))))
        return;
    if (!Scales(t)) {
        // 1:1 on whole pixels: the picture's own rows.
        canvas.DrawPicture(TruncateToInt32(t.x), TruncateToInt32(t.y), picture.width,
                           picture.height, picture.bits, picture.stride);
        return;
    }
    if (ready != nullptr) {
        if (ready->at.Width() > 0 && ready->at.Height() > 0)
            canvas.DrawPicture(ready->at.left, ready->at.top, ready->at.Width(), ready->at.Height(),
                               ready->rows.data(), ready->stride);
        return;
    }
    // The key holds the address of the rows, not their content, so pixels changed in place are
    // noticed only through a new version.
    const Key key{picture.bits, picture.width, picture.height, picture.stride, picture.version, t,
                  client};
    if (!m_valid || !(key == m_key)) {
        m_scaler.Scale(picture, Placement(t, client), m_part);
        m_key = key;
        m_valid = true;
        ++m_builds;
    }
    if (m_part.at.Width() <= 0 || m_part.at.Height() <= 0)
        return;
    canvas.DrawPicture(m_part.at.left, m_part.at.top, m_part.at.Width(), m_part.at.Height(),
                       m_part.rows.data(), m_part.stride);
}

void ScaledPicture::Release() {
    m_valid = false;
    m_part = Part{};
}
