#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brivane {

// The one scale object: sizes in the screens are written in units of a
// 320 x 568 design canvas and scaled to the window. Widths scale with the
// window's width, heights with its height (never below 700 pixels, so a
// short split-screen window keeps readable heights), radii and general
// spacing with the smaller factor, and text with the smaller factor too, so
// text never outgrows its box on wide windows. The system's text size plays
// no part: text is sized in pixels from these factors.
class ScreenUtil : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double designWidth READ designWidth CONSTANT)
    Q_PROPERTY(double designHeight READ designHeight CONSTANT)
    Q_PROPERTY(double width READ width NOTIFY scaleChanged)
    Q_PROPERTY(double height READ height NOTIFY scaleChanged)
    Q_PROPERTY(double scaleWidth READ scaleWidth NOTIFY scaleChanged)
    Q_PROPERTY(double scaleHeight READ scaleHeight NOTIFY scaleChanged)
    Q_PROPERTY(double scaleRadius READ scaleRadius NOTIFY scaleChanged)
    Q_PROPERTY(double scaleText READ scaleText NOTIFY scaleChanged)

public:
    static constexpr double kDesignWidth = 320.0;
    static constexpr double kDesignHeight = 568.0;
    static constexpr double kSplitScreenMinHeight = 700.0;

    static ScreenUtil &instance();
    static ScreenUtil *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void setWindowSize(double width, double height);

    [[nodiscard]] double designWidth() const { return kDesignWidth; }
    [[nodiscard]] double designHeight() const { return kDesignHeight; }
    [[nodiscard]] double width() const { return m_width; }
    [[nodiscard]] double height() const { return m_height; }
    [[nodiscard]] double scaleWidth() const { return m_width / kDesignWidth; }
    [[nodiscard]] double scaleHeight() const;
    [[nodiscard]] double scaleRadius() const;
    [[nodiscard]] double scaleText() const { return scaleRadius(); }

    // The four conversions, for C++ callers.
    [[nodiscard]] double w(double units) const { return units * scaleWidth(); }
    [[nodiscard]] double h(double units) const { return units * scaleHeight(); }
    [[nodiscard]] double r(double units) const { return units * scaleRadius(); }
    [[nodiscard]] double sp(double units) const { return units * scaleText(); }

Q_SIGNALS:
    void scaleChanged();

private:
    explicit ScreenUtil(QObject *parent = nullptr);
    double m_width = kDesignWidth;
    double m_height = kDesignHeight;
};

} // namespace brivane
