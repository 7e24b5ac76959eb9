// The pointer's habits in a real offscreen window over the samples of
// example mode: a pointing hand wherever a click acts, a hover tint on
// clickable cards, tooltips on icons without text, and a right click on a
// card opening its context menu.

#include "app_harness.h"
#include "data_controllers/core_auth_controller.h"

#include <QGuiApplication>
#include <QCursor>

using namespace brivane;
using namespace brivane::testing;

class TestPointerScreens : public QObject
{
    Q_OBJECT
    AppHarness app;

    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }

    void startExample(const QString &route)
    {
        app.reset({{"seen", false}});
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        Get::find<CoreAuthController>()->exampleModeToggle();
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        if (route != QLatin1String("/dashboard")) {
            Router::instance().push(route);
            QTRY_COMPARE(Router::instance().currentPath(), QUrl(route).path());
        }
        QVERIFY(app.settle());
    }

    void hover(QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseMove(app.view.get(), centre.toPoint());
    }

    // What the window would show over the item's centre: the cursor of the
    // topmost item there that sets one.
    Qt::CursorShape cursorOver(QQuickItem *item)
    {
        hover(item);
        AppHarness::drainEvents();
        return app.view->cursor().shape();
    }

private Q_SLOTS:
    void cleanup() { app.tearDown(); }

    void aClickThatActsShowsThePointingHand_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("item");
        QTest::addColumn<Qt::CursorShape>("cursor");
        const auto hand = Qt::PointingHandCursor;
        QTest::newRow("menu entry") << "/dashboard" << "navigationItem2" << hand;
        QTest::newRow("settings icon") << "/dashboard" << "appBarTrailing" << hand;
        QTest::newRow("balance") << "/dashboard" << "balanceButton" << hand;
        QTest::newRow("quick action") << "/dashboard" << "addClientAction" << hand;
        QTest::newRow("client card") << "/client_list" << "clientCard" << hand;
        QTest::newRow("card button") << "/client_list" << "editClientButton" << hand;
        QTest::newRow("floating add") << "/client_list" << "addClientButton" << hand;
        QTest::newRow("form bar") << "/create_client" << "formActionBar" << hand;
        QTest::newRow("drop-down") << "/create_project" << "projectClientChoice" << hand;
        QTest::newRow("date box") << "/create_project" << "dateBox" << hand;
        // A card whose click goes nowhere keeps the arrow.
        QTest::newRow("minutes card") << "/dashboard" << "lastSevenDaysCard" << Qt::ArrowCursor;
    }

    void aClickThatActsShowsThePointingHand()
    {
        QFETCH(QString, route);
        QFETCH(QString, item);
        QFETCH(Qt::CursorShape, cursor);
        startExample(route);
        QQuickItem *target = app.onScreen(item);
        QVERIFY2(target, qPrintable(item));
        QVERIFY(app.reveal(target));
        QTRY_COMPARE(cursorOver(target), cursor);
    }

    void cardsAnswerHoverAndTheRightButton()
    {
        startExample(QStringLiteral("/project_list"));
        QQuickItem *card = app.onScreen(QStringLiteral("projectCard"));
        QVERIFY(card);
        QQuickItem *area = app.find(QStringLiteral("cardArea"), card);
        hover(area);
        QTRY_VERIFY(area->property("containsMouse").toBool());

        // The delete icon names itself in a tooltip.
        hover(app.find(QStringLiteral("deleteProjectButton"), card));
        QTRY_VERIFY(AppHarness::withText(app.view->contentItem(), t("deleteProject")));

        const QPointF at = card->mapToScene(QPointF(card->width() / 3, card->height() / 2));
        QTest::mouseClick(app.view.get(), Qt::RightButton, Qt::NoModifier, at.toPoint());
        QTRY_VERIFY(AppHarness::findItem(app.view->contentItem(), QStringLiteral("menuEdit"), true));
        QVERIFY(app.click(AppHarness::findItem(app.view->contentItem(), QStringLiteral("menuEdit"), true)));
        QTRY_COMPARE(app.screenName(), QStringLiteral("editProjectScreen"));
    }
};

QTEST_MAIN(TestPointerScreens)
#include "tst_pointer_screens.moc"
