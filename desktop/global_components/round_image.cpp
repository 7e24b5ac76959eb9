/*
 * Paints an image file clipped to the ellipse that fills the item. setSource() only records the
 * path and drops the old image; paint() decodes on demand and reuses the result while the pixel
 * size stays the same.
 */
#include "global_components/round_image.h"

#include <QImageReader>
#include <QQuickWindow>
#include <QPainter>
#include <QPainterPath>

namespace brivane {

RoundImage::RoundImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void RoundImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // "qrc:/a/logo.png" becomes ":/a/logo.png", the form QImageReader opens.
    m_path = source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path() : source.toLocalFile();
    m_image = QImage();
    m_unreadable = false;
    Q_EMIT sourceChanged();
    update();
}

void RoundImage::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Device pixels: 45 units at ratio 2 decode to 90.
    const QSize pixels = (box.size() * ratio).toSize();
    if (m_path.isEmpty() || m_unreadable || pixels.isEmpty())
        return;
    if (m_image.size() != pixels) {
        QImageReader reader(m_path);
        reader.setScaledSize(pixels);
        m_image = reader.read();
        // Remembered so that later repaints don't retry the file; setSource() clears it.
        m_unreadable = m_image.isNull();
        if (m_unreadable)
            return;
    }
    QPainterPath circle;
    circle.addEllipse(box);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(circle);
    painter->drawImage(box, m_image);
}

} // namespace brivane
