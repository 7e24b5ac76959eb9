// Every screen at the smallest window we support and at a large one, in
// English and Turkish: no text elided, broken inside a word or cut by an
// edge, no two controls on top of each other, and the fields of a form on
// one grid with one gap. Each scrolling view is
// also looked at scrolled to its end, where a floating button would cover
// the last row. Every screen is saved (size-<language>-<width>-<screen>.png)
// for a person to look at.

#include "route_walk.h"
#include "screen_layout_checks.h"

using namespace brivane;
using namespace brivane::testing;

class TestWindowSizes : public QObject
{
    Q_OBJECT
    AppHarness app;

    QStringList faultsOnScreen() const
    {
        QQuickItem *root = app.view->rootObject();
        QStringList faults = textFaults(root) + overlapFaults(root) + formGridFaults(root);
        for (QQuickItem *view : scrollingViews(root)) {
            const qreal end = view->property("contentHeight").toReal() - view->height()
                              + view->property("originY").toReal();
            view->setProperty("contentY", end);
            settleLayout();
            for (const QString &fault : overlapFaults(root))
                faults << QStringLiteral("at the end of the list, ") + fault;
            view->setProperty("contentY", view->property("originY"));
        }
        faults.removeDuplicates();
        return faults;
    }

    // Settles until a frame changes nothing on screen.
    bool settleLayout() const
    {
        QList<QRectF> before = geometry(app.view->rootObject());
        return QTest::qWaitFor(
            [&] {
                if (!app.settle())
                    return false;
                QList<QRectF> now = geometry(app.view->rootObject());
                const bool still = now == before;
                before = std::move(now);
                return still;
            },
            3000);
    }

private Q_SLOTS:
    void cleanup() { app.tearDown(); }

    void everyScreenFitsTheWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"en", "tr"}) {
            for (const QSize size : {QSize(800, 600), QSize(1920, 1080)})
                QTest::addRow("%s %dx%d", language, size.width(), size.height()) << QString::fromLatin1(language) << size;
        }
    }

    void everyScreenFitsTheWindow()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QStringList faults;
        int screens = 0;
        const bool walked = walkEveryScreen(app, language, [&](const QString &name) {
            app.view->resize(size);
            if (!settleLayout()) {
                qWarning("%s never stopped moving", qPrintable(name));
                return false;
            }
            ++screens;
            for (const QString &fault : faultsOnScreen())
                faults << name + QStringLiteral(": ") + fault;
            app.screenshot(QStringLiteral("size-%1-%2-%3").arg(language).arg(size.width()).arg(name));
            return true;
        });
        if (!faults.isEmpty())
            qWarning().noquote() << faults.join('\n');
        QVERIFY(walked);
        QVERIFY(screens > 20);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join('\n')));
    }
};

QTEST_MAIN(TestWindowSizes)
#include "tst_window_sizes.moc"
