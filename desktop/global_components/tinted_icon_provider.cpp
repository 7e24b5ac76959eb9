/*
 * Answers an image request by reading an SVG resource, replacing its hex colours as text and
 * rendering it onto a transparent image.
 */
#include "global_components/tinted_icon_provider.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace brivane {

TintedIconProvider::TintedIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage TintedIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // "FF0000/assets/a.svg" gives colour FF0000 and path "assets/a.svg". With no slash, or one in
    // front, the whole id is the path and the colour is DBDBDB.
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString colour = slash > 0 ? id.left(slash) : QStringLiteral("DBDBDB");
    const QString path = slash > 0 ? id.mid(slash + 1) : id;

    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "icon not found:" << path;
        return {};
    }
    QString svg = QString::fromUtf8(file.readAll());
    // Colours written as names or rgb() don't match and stay as they are.
    static const QRegularExpression anyColour(QStringLiteral("#[0-9A-Fa-f]{6}\\b|#[0-9A-Fa-f]{3}\\b"));
    svg.replace(anyColour, QLatin1Char('#') + colour);

    QSvgRenderer renderer(svg.toUtf8());
    QSize target = requestedSize.isValid() && !requestedSize.isEmpty() ? requestedSize : renderer.defaultSize();
    // An SVG without a usable size ends up 24 by 24.
    if (target.width() <= 0)
        target.setWidth(target.height() > 0 ? target.height() : 24);
    if (target.height() <= 0)
        target.setHeight(target.width());
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (size)
        *size = image.size();
    return image;
}

} // namespace brivane
