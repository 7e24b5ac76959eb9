// Every screen as a user meets it, in English and Turkish, in a small and a
// large window, saved as PNGs (gallery-<language>-<width>-<screen>.png) for
// a person to look at after a change to how the screens are drawn. The
// visitor's screens are shown without a session, the rest with the sample
// records of example mode. Each screen must be the one the route names.

#include "route_walk.h"

#include <QQuickWindow>

using namespace brivane;
using namespace brivane::testing;

class TestScreenGallery : public QObject
{
    Q_OBJECT
    AppHarness app;

    static Router &router() { return Router::instance(); }

    // Shows `routes` pushed over `base` and saves the window at both sizes.
    void grab(const QString &base, const QStringList &routes, const QString &name, const QString &language)
    {
        router().replaceAll(base);
        for (const QString &route : routes) {
            if (route != base)
                router().push(route);
            QTRY_VERIFY2(app.currentScreen()
                             && app.currentScreen()->property("routeName").toString() == router().currentPath(),
                         qPrintable(route));
        }
        for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            app.view->resize(size);
            QVERIFY(app.settle());
            const QString file = app.screenshot(QStringLiteral("gallery-%1-%2-%3").arg(language).arg(size.width()).arg(name));
            QVERIFY2(!file.isEmpty(), qPrintable(name));
        }
        app.view->resize(1280, 800);
    }

private Q_SLOTS:
    void cleanup() { app.tearDown(); }

    void everyScreenInBothLanguagesAndSizes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("tr") << QStringLiteral("tr");
    }

    void everyScreenInBothLanguagesAndSizes()
    {
        QFETCH(QString, language);
        app.reset({{"seen", true}});
        QVERIFY(app.startWindow());
        QVERIFY(switchLanguage(app, language));

        for (const WalkStop &stop : visitorStops())
            grab(QStringLiteral("/auth"), stop.routes, stop.name, language);

        Get::find<CoreAuthController>()->exampleModeToggle();
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        for (const WalkStop &stop : exampleStops())
            grab(QStringLiteral("/dashboard"), stop.routes, stop.name, language);
    }
};

QTEST_MAIN(TestScreenGallery)
#include "tst_screen_gallery.moc"
