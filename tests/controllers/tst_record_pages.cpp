// The parts the client and project pages are made of, without a window:
// the record status the screens compare, the outcome each save and removal
// gives back (never read from a list or a signal that other paths send
// too), and the form objects that live only while their form is open.

#include "controller_fixture.h"
#include "controllers/client_page_controller.h"
#include "controllers/parts/record_status.h"
#include "controllers/project_page_controller.h"
#include "router/route_names.h"

#include <QMetaEnum>
#include <QPointer>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
Router &router()
{
    return Router::instance();
}

QVariantMap param(const char *name, qint64 id)
{
    return {{QLatin1String(name), QString::number(id)}};
}

const QJsonObject kRefusal{{QStringLiteral("message"), QStringLiteral("Not today")}};
} // namespace

class TestRecordPages : public QObject
{
    Q_OBJECT
    ControllerFixture f;

    void signedInWith(const QJsonArray &clients, const QJsonArray &projects)
    {
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(clients));
        f.peer->expect("GET", "/projects/").respond(200, json::envelope(projects));
        f.startCore();
        f.signIn();
        f.settle();
    }

    void signedInWithAdaAndSite()
    {
        f.peer->expect("GET", "/clients/1").respond(200, json::envelope(json::client(1, QStringLiteral("Ada"))));
        f.peer->expect("GET", "/projects/5").respond(200, json::envelope(json::project(5, QStringLiteral("Site"), 1)));
        signedInWith(QJsonArray{json::client(1, QStringLiteral("Ada"))},
                     QJsonArray{json::project(5, QStringLiteral("Site"), 1)});
        ClientPageBinding().dependencies();
        router().start(Routes::dashboard);
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The three states are one enum the screens compare by name, and both
    // pages expose it as that type (not as text).
    void statusIsOneTypedEnum()
    {
        const QMetaEnum values = QMetaEnum::fromType<RecordStatus::Value>();
        QCOMPARE(values.keyCount(), 3);
        QCOMPARE(values.valueToKey(RecordStatus::Loading), "Loading");
        QCOMPARE(values.valueToKey(RecordStatus::Missing), "Missing");
        QCOMPARE(values.valueToKey(RecordStatus::Ready), "Ready");
        for (const QMetaObject *page : {&ClientPageController::staticMetaObject, &ProjectPageController::staticMetaObject}) {
            const QMetaProperty status = page->property(page->indexOfProperty("targetStatus"));
            QVERIFY2(status.isEnumType(), page->className());
            QCOMPARE(status.enumerator().name(), "Value");
        }
    }

    // Loading while looked up, Ready once found, Missing once the list was
    // read again without it; for both pages.
    void statusFollowsTheLookUp_data()
    {
        QTest::addColumn<bool>("project");
        QTest::newRow("client") << false;
        QTest::newRow("project") << true;
    }
    void statusFollowsTheLookUp()
    {
        QFETCH(bool, project);
        signedInWithAdaAndSite();
        auto status = [&] {
            return project ? Get::find<ProjectPageController>()->targetStatus()
                           : Get::find<ClientPageController>()->targetStatus();
        };
        auto lookUp = [&](qint64 id) {
            if (project)
                await(Get::find<ProjectPageController>()->setTargetProjectTask(id));
            else
                await(Get::find<ClientPageController>()->setTargetClientTask(id));
        };
        router().push(project ? Routes::projectDetail : Routes::clientDetail,
                      param(project ? "project_id" : "client_id", project ? 5 : 1));
        QCOMPARE(status(), RecordStatus::Loading);
        lookUp(project ? 5 : 1);
        QCOMPARE(status(), RecordStatus::Ready);
        lookUp(77);
        QCOMPARE(status(), RecordStatus::Missing);
    }

    // A list read while a save is on its way, and the save refused: the
    // form says why, keeps what was typed and stays open; nothing reads the
    // reload as the save having been stored.
    void aReloadDuringARefusedSaveIsNotStored_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("client create") << "client create";
        QTest::newRow("client edit") << "client edit";
        QTest::newRow("project create") << "project create";
        QTest::newRow("project edit") << "project edit";
    }
    void aReloadDuringARefusedSaveIsNotStored()
    {
        QFETCH(QString, form);
        signedInWithAdaAndSite();
        const bool client = form.startsWith(QLatin1String("client"));
        const bool edit = form.endsWith(QLatin1String("edit"));
        const QByteArray method = edit ? "PUT" : "POST";
        const QByteArray path = client ? (edit ? "/clients/1" : "/clients") : (edit ? "/projects/5" : "/projects");
        f.peer->expect(method, path).respond(422, kRefusal);
        const QString route = client ? (edit ? Routes::editClient : Routes::createClient)
                                     : (edit ? Routes::editProject : Routes::createProject);
        router().push(route, edit ? param(client ? "client_id" : "project_id", client ? 1 : 5) : QVariantMap());
        const QStringList before = router().routes();

        FormKey *key = nullptr;
        TextInputController *name = nullptr;
        QCoro::Task<void> save;
        if (client) {
            auto *page = Get::find<ClientPageController>();
            if (edit)
                await(page->setTargetClientTask(1));
            key = edit ? page->editFormKey() : page->createFormKey();
            name = page->nameController();
            name->setText(QStringLiteral("Typed"));
            save = edit ? page->editClientTask() : page->createClientTask();
        } else {
            auto *page = Get::find<ProjectPageController>();
            if (edit)
                await(page->setTargetProjectTask(5));
            else
                page->setSelectedClientId(1);
            key = edit ? page->editFormKey() : page->createFormKey();
            name = page->nameController();
            name->setText(QStringLiteral("Typed"));
            save = edit ? page->editProjectTask() : page->createProjectTask();
        }
        // Both lists read again while the save is on its way, still listing
        // the stored records.
        f.peer->expect("GET", "/clients/").respond(200, json::envelope(QJsonArray{json::client(1, QStringLiteral("Ada"))}));
        f.peer->expect("GET", "/projects/").respond(200, json::envelope(QJsonArray{json::project(5, QStringLiteral("Site"), 1)}));
        auto clients = f.clientController()->setClients();
        auto projects = f.projectController()->setProjects();
        await(std::move(save));
        await(std::move(clients));
        await(std::move(projects));

        QCOMPARE(router().routes(), before);
        QVERIFY(!key->saveError().isEmpty());
        QVERIFY(!key->busy());
        QCOMPARE(name->text(), QStringLiteral("Typed"));
        if (edit) {
            const auto stored = client ? f.clientController()->findClient(1)->name
                                       : f.projectController()->findProject(5)->name;
            QCOMPARE(stored, std::optional<QString>(client ? QStringLiteral("Ada") : QStringLiteral("Site")));
        }
    }

    // A removal completes with whether the record went: refused, it is
    // still listed and the caller is told why.
    void removalsGiveTheirOutcome_data()
    {
        QTest::addColumn<bool>("project");
        QTest::addColumn<int>("status");
        QTest::newRow("client removed") << false << 200;
        QTest::newRow("client refused") << false << 422;
        QTest::newRow("project removed") << true << 200;
        QTest::newRow("project refused") << true << 422;
    }
    void removalsGiveTheirOutcome()
    {
        QFETCH(bool, project);
        QFETCH(int, status);
        signedInWithAdaAndSite();
        const QJsonObject body = status == 200 ? QJsonObject{{QStringLiteral("result"), true}} : kRefusal;
        f.peer->expect("DELETE", project ? "/projects/5" : "/clients/1").respond(status, body);
        const ApiResult<bool> outcome = project
                                            ? await(f.projectController()->deleteProject(f.projectController()->findProject(5)))
                                            : await(f.clientController()->deleteClient(f.clientController()->findClient(1)));
        const bool listed = project ? bool(f.projectController()->findProject(5))
                                    : bool(f.clientController()->findClient(1));
        QCOMPARE(outcome.ok(), status == 200);
        QCOMPARE(listed, status != 200);
    }

    // A form screen's form is its own: made when the screen opens it, gone
    // when the screen closes it, and a later screen's form starts empty. A
    // screen that closes after the next one opened does not close the
    // newer form.
    void aFormLivesAsLongAsItsScreen_data()
    {
        QTest::addColumn<bool>("project");
        QTest::newRow("client") << false;
        QTest::newRow("project") << true;
    }
    void aFormLivesAsLongAsItsScreen()
    {
        QFETCH(bool, project);
        signedInWithAdaAndSite();
        router().push(project ? Routes::createProject : Routes::createClient);
        QObject *page = project ? static_cast<QObject *>(Get::find<ProjectPageController>())
                                : static_cast<QObject *>(Get::find<ClientPageController>());
        auto open = [&](quint64 key) { QMetaObject::invokeMethod(page, "openForm", Q_ARG(quint64, key)); };
        auto close = [&](quint64 key) { QMetaObject::invokeMethod(page, "closeForm", Q_ARG(quint64, key)); };
        auto name = [&] { return page->property("nameController").value<TextInputController *>(); };

        open(11);
        QPointer<TextInputController> first = name();
        first->setText(QStringLiteral("Typed"));
        open(12); // the next form screen, before the first one went
        QPointer<TextInputController> second = name();
        QVERIFY(second != first);
        QVERIFY(second->text().isEmpty());
        close(11);
        QCOMPARE(name(), second.data());
        close(12);
        QTRY_VERIFY(first.isNull() && second.isNull());
    }
};

QTEST_GUILESS_MAIN(TestRecordPages)
#include "tst_record_pages.moc"
