/*
 * Holds the window size and derives the scale factors from it, with scaleChanged telling QML to
 * read them again.
 */
#include "global_components/screen_util.h"

#include <QJSEngine>

#include <algorithm>

namespace brivane {

ScreenUtil::ScreenUtil(QObject *parent)
    : QObject(parent)
{
}

ScreenUtil &ScreenUtil::instance()
{
    static auto *util = new ScreenUtil();
    return *util;
}

ScreenUtil *ScreenUtil::create(QQmlEngine *, QJSEngine *)
{
    ScreenUtil *u = &instance();
    QJSEngine::setObjectOwnership(u, QJSEngine::CppOwnership);
    return u;
}

void ScreenUtil::setWindowSize(double width, double height)
{
    // An empty size is ignored, so the last usable scale stays.
    if (width <= 0 || height <= 0 || (width == m_width && height == m_height))
        return;
    m_width = width;
    m_height = height;
    Q_EMIT scaleChanged();
}

double ScreenUtil::scaleHeight() const
{
    // A height of 568 counts as 700, giving about 1.23 instead of 1.
    return std::max(m_height, kSplitScreenMinHeight) / kDesignHeight;
}

double ScreenUtil::scaleRadius() const
{
    return std::min(scaleWidth(), scaleHeight());
}

} // namespace brivane
