// Escape on every screen that takes it, in a real window with the sample
// records of example mode: each screen's own answer (go back one step,
// return to the dashboard, leave the restricted page), given once, by the screen on top only, and no answer at all on the
// dashboard, which has nowhere to go.

#include "app_harness.h"
#include "data_controllers/core_auth_controller.h"

using namespace brivane;
using namespace brivane::testing;

class TestScreenEscape : public QObject
{
    Q_OBJECT
    AppHarness app;

    static Router &router() { return Router::instance(); }

private Q_SLOTS:
    void cleanup() { app.tearDown(); }

    void escapeDoesWhatTheScreenOnTopSays_data()
    {
        QTest::addColumn<QStringList>("pushed"); // over "/dashboard"
        QTest::addColumn<QStringList>("after");

        const QString client = QStringLiteral("/client_detail?client_id=121212");
        const QString project = QStringLiteral("/project_detail?project_id=121212");
        QTest::newRow("client list") << QStringList{"/client_list"} << QStringList{"/dashboard"};
        QTest::newRow("create client") << QStringList{"/client_list", "/create_client"}
                                       << QStringList{"/dashboard", "/client_list"};
        QTest::newRow("client detail") << QStringList{"/client_list", client}
                                       << QStringList{"/dashboard", "/client_list"};
        QTest::newRow("edit client") << QStringList{"/client_list", client, "/edit_client?client_id=121212"}
                                     << QStringList{"/dashboard", "/client_list", client};
        // The project and transaction lists return to the dashboard, whatever
        // lies between.
        QTest::newRow("project list") << QStringList{"/client_list", "/project_list"}
                                      << QStringList{"/dashboard"};
        QTest::newRow("create project") << QStringList{"/project_list", "/create_project"}
                                        << QStringList{"/dashboard", "/project_list"};
        QTest::newRow("project detail") << QStringList{"/project_list", project}
                                        << QStringList{"/dashboard", "/project_list"};
        QTest::newRow("transaction list") << QStringList{"/client_list", "/transaction_list"}
                                          << QStringList{"/dashboard"};
        QTest::newRow("create transaction") << QStringList{"/transaction_list", "/create_transaction"}
                                            << QStringList{"/dashboard", "/transaction_list"};
        QTest::newRow("edit transaction")
            << QStringList{"/transaction_list", "/edit_transaction?transaction_id=121213"}
            << QStringList{"/dashboard", "/transaction_list"};
        QTest::newRow("project picker") << QStringList{"/client_list", "/create_log_project_list"}
                                        << QStringList{"/dashboard", "/client_list"};
        // Settings need an account: example mode meets the restricted page.
        QTest::newRow("restricted") << QStringList{"/client_list", "/settings"}
                                    << QStringList{"/dashboard", "/client_list"};
        // The suggestions go home, as their back arrow does.
        QTest::newRow("suggestions") << QStringList{"/client_list", "/suggest_feature_list"}
                                     << QStringList{"/dashboard"};
        // The dashboard, the bottom of the stack, has nowhere to go.
        QTest::newRow("dashboard") << QStringList{}  << QStringList{"/dashboard"};
    }

    void escapeDoesWhatTheScreenOnTopSays()
    {
        QFETCH(QStringList, pushed);
        QFETCH(QStringList, after);

        app.reset({{"seen", true}});
        QVERIFY(app.startWindow());
        Get::find<CoreAuthController>()->exampleModeToggle();
        QTRY_COMPARE(router().routes(), QStringList{"/dashboard"});
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        for (const QString &route : std::as_const(pushed)) {
            router().push(route);
            QTRY_VERIFY(app.currentScreen()
                        && app.currentScreen()->property("routeName").toString() == router().currentPath());
        }
        QVERIFY(app.settle());
        const QStringList before = router().routes();

        QTest::keyClick(app.view.get(), Qt::Key_Escape);
        if (after != before)
            QTRY_COMPARE(router().routes(), after);
        // Nothing further: one press is one step, taken by the screen on top.
        AppHarness::drainEvents();
        QVERIFY(app.settle());
        QCOMPARE(router().routes(), after);
        QTRY_VERIFY(app.currentScreen()
                    && app.currentScreen()->property("routeName").toString() == router().currentPath());
    }
};

QTEST_MAIN(TestScreenEscape)
#include "tst_screen_escape.moc"
