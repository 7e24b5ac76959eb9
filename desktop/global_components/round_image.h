#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// An image from the resources cut to a circle (the menu's round logo). The
// file is decoded when first painted, at the size it is painted at: a 512
// pixel logo shown at 45 pixels keeps 45 pixels in memory.
class RoundImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit RoundImage(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    [[nodiscard]] QUrl source() const { return m_source; }
    void setSource(const QUrl &source);

Q_SIGNALS:
    void sourceChanged();

private:
    QUrl m_source;
    QString m_path;
    QImage m_image; // m_path decoded at the last painted size
    bool m_unreadable = false;
};

} // namespace brivane
