// The detail and edit screens of a client and a project over their record
// scaffold, and the form objects of the form screens, in a real offscreen
// window against an in-memory service on the scripted HTTPS peer: each
// form lives exactly as long as its screen, and the four screens look as
// they did in both languages at a small and a large window size.

#include "app_harness.h"
#include "controllers/client_page_controller.h"
#include "controllers/project_page_controller.h"
#include "record_service.h"
#include "router/route_names.h"

#include <QPointer>
#include <QQuickItem>

using namespace brivane;
using namespace brivane::testing;

class TestRecordScreens : public QObject
{
    Q_OBJECT
    AppHarness app;
    RecordService service;
    qint64 ada = 0;
    qint64 site = 0;

    Router &router() { return Router::instance(); }

    bool start()
    {
        app.reset({{"seen", false}, {"logged_in", true}}, {{"token", "Bearer t0k3n"}});
        ada = service.addClient("Ada", "ada@example.com", "+90 555 000 0000");
        site = service.addProject("Site", ada, 40, -1, "$");
        service.install(app);
        if (!app.startWindow())
            return false;
        return QTest::qWaitFor([this] { return app.screenName() == QLatin1String("dashboardScreen"); }, 10000);
    }

    QVariantMap parameters(const QString &route) const
    {
        if (route == Routes::editClient || route == Routes::clientDetail)
            return {{QStringLiteral("client_id"), QString::number(ada)}};
        if (route == Routes::editProject || route == Routes::projectDetail)
            return {{QStringLiteral("project_id"), QString::number(site)}};
        return {};
    }

private Q_SLOTS:
    void init() { service = RecordService{}; }
    void cleanup() { app.tearDown(); }

    // The inputs a form screen typed into go with the screen, though the
    // page that made them stays (the list below it keeps the page).
    void aFormGoesWithItsScreen_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("form");
        QTest::newRow("client create") << Routes::clientList << Routes::createClient << "createClientForm";
        QTest::newRow("client edit") << Routes::clientList << Routes::editClient << "editClientForm";
        QTest::newRow("project create") << Routes::projectList << Routes::createProject << "createProjectForm";
        QTest::newRow("project edit") << Routes::projectList << Routes::editProject << "editProjectForm";
    }
    void aFormGoesWithItsScreen()
    {
        QFETCH(QString, list);
        QFETCH(QString, route);
        QFETCH(QString, form);
        QVERIFY(start());
        router().push(list);
        router().push(route, parameters(route));
        QTRY_VERIFY(app.onScreen(form));
        const bool client = list == Routes::clientList;
        QPointer<QObject> page = client ? static_cast<QObject *>(Get::find<ClientPageController>())
                                        : static_cast<QObject *>(Get::find<ProjectPageController>());
        QVERIFY(page);
        QPointer<TextInputController> name = page->property("nameController").value<TextInputController *>();
        QVERIFY(name);
        name->setText(QStringLiteral("Typed"));
        router().back();
        QTRY_COMPARE(router().currentPath(), list);
        QVERIFY(page);
        QTRY_VERIFY(name.isNull());

        // Opened again, the form starts from the stored values or empty.
        router().push(route, parameters(route));
        QTRY_VERIFY(app.onScreen(form));
        name = page->property("nameController").value<TextInputController *>();
        QTRY_COMPARE(name->text(), route == Routes::editClient    ? QStringLiteral("Ada")
                                   : route == Routes::editProject ? QStringLiteral("Site")
                                                                  : QString());
    }

    // The four screens over the scaffold, ready, as the user sees them.
    void theScreensShowTheirRecord_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("shown");
        QTest::newRow("client detail") << Routes::clientDetail << "clientDetailTabs";
        QTest::newRow("client edit") << Routes::editClient << "editClientForm";
        QTest::newRow("project detail") << Routes::projectDetail << "projectDetailTabs";
        QTest::newRow("project edit") << Routes::editProject << "editProjectForm";
    }
    void theScreensShowTheirRecord()
    {
        QFETCH(QString, route);
        QFETCH(QString, shown);
        QVERIFY(start());
        const QString slug = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        router().push(route, parameters(route));
        QTRY_VERIFY(app.onScreen(shown) && app.onScreen(shown)->isVisible());
        QVERIFY(!app.onScreen("clientMissing") && !app.onScreen("projectMissing"));
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("tr")}) {
            QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(language)));
            for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
                app.view->resize(size);
                QTRY_COMPARE(app.view->size(), size);
                QVERIFY(!app.screenshot(QStringLiteral("record-%1-%2-%3").arg(slug, language).arg(size.width())).isEmpty());
            }
        }
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
    }
};

QTEST_MAIN(TestRecordScreens)
#include "tst_record_screens.moc"
