#pragma once

#include <QQuickImageProvider>

namespace brivane {

// Serves the single-colour SVG icons of the assets in any colour:
// "image://icon/<RRGGBB>/assets/icons/email.svg". The icons are drawn with one
// stroke or fill colour; every colour in the file is swapped for the asked one
// and the result is rendered at the requested size.
class TintedIconProvider final : public QQuickImageProvider
{
public:
    TintedIconProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    static inline const QString providerId = QStringLiteral("icon");
};

} // namespace brivane
