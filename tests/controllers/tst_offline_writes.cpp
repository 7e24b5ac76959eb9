// Writes of the lists while the line to a real brivane-server is cut, its
// answers lost, or the record changed elsewhere: every write goes through
// the account's queue, the lists show it at once, and the service ends up
// with each record exactly once.
#include "data_controllers/bindings/auth_binding.h"
#include "data_controllers/bindings/client_binding.h"
#include "data_controllers/bindings/currency_binding.h"
#include "data_controllers/bindings/log_binding.h"
#include "data_controllers/bindings/project_binding.h"
#include "data_controllers/bindings/tranasaction_binding.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/currency_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "local_service.h"
#include "recording_presenter.h"
#include "router/router.h"
#include "service_relay.h"
#include "services/api.h"
#include "state/controller_registry.h"
#include "translations.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
template <typename T>
T got(QCoro::Task<ApiResult<T>> &&task)
{
    ApiResult<T> result = QCoro::waitFor(std::move(task));
    if (!result.ok()) {
        qWarning() << "request failed:" << result.error().message;
        return T{};
    }
    return std::move(result).value();
}

ClientController *clients() { return Get::find<ClientController>(); }
ProjectController *projects() { return Get::find<ProjectController>(); }
TransactionController *transactions() { return Get::find<TransactionController>(); }
} // namespace

class TestOfflineWrites : public QObject
{
    Q_OBJECT
    LocalService m_service;
    QTemporaryDir m_appData;
    std::unique_ptr<ServiceRelay> m_relay;
    // Another client of the account (the same session), straight to the service.
    std::unique_ptr<Api> m_other;
    FakePlatform m_platform;
    std::unique_ptr<RecordingPresenter> m_presenter;
    qint64 m_userId = 0;
    int m_accounts = 0;

    static Api &api() { return Api::instance(); }
    static CoreAuthController *auth() { return Get::find<CoreAuthController>(); }
    static AccountRecords *records() { return auth()->accountRecords(); }
    static SyncStatus *status() { return records()->status(); }

    static bool idle()
    {
        return QTest::qWaitFor([] { return api().requestsUnderway() == 0; }, 10000);
    }

    // A start of the program as far as the lists go, signed in; with the
    // service at hand, once the currencies are read.
    void startProgram(bool serviceAtHand = true)
    {
        Router::instance().clear();
        ControllerRegistry::instance().reset();
        AuthBinding().dependencies();
        CurrencyBinding().dependencies();
        ProjectBinding().dependencies();
        TranasactionBinding().dependencies();
        ClientBinding().dependencies();
        LogBinding().dependencies();
        if (serviceAtHand)
            QVERIFY(QTest::qWaitFor([] { return !Get::find<CurrencyController>()->currencies().empty(); }, 10000));
        auto user = std::make_shared<UserObject>();
        user->id = m_userId;
        user->email = QStringLiteral("offline%1@example.org").arg(m_accounts);
        auth()->setUser(user);
        QVERIFY(status()->active());
    }

    static RecordPtr<Client> named(const QString &name)
    {
        auto client = std::make_shared<Client>();
        client->name = name;
        return client;
    }

    // The sender's view is read on the service, not from the lists.
    QStringList serviceClientNames()
    {
        QStringList names;
        for (const auto &client : got(m_other->getClients()))
            names.append(client->name.value_or(QString()));
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_appData.isValid());
        m_platform.install();
        m_platform.paths->tempDir = m_appData.path();
        PreferenceStore::instance().resetForTests();
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        m_presenter = std::make_unique<RecordingPresenter>();
        QString error;
        QVERIFY2(m_service.start(&error, 0, {QStringLiteral("--auth-rate-limit"), QStringLiteral("1000")}),
                 qPrintable(error));
        m_relay = std::make_unique<ServiceRelay>(quint16(m_service.base.port()));
        QVERIFY(m_relay->listen());
        QUrl viaRelay = m_service.base;
        viaRelay.setPort(m_relay->port());
        auto client = std::make_unique<Api>(viaRelay);
        QVERIFY(client->addTrustedCaCertificates(m_service.dataDir.filePath(QStringLiteral("tls/ca.pem"))));
        Api::setInstance(std::move(client));
    }

    // Each case has an account of its own, signed in on both clients.
    void init()
    {
        const QString email = QStringLiteral("offline%1@example.org").arg(++m_accounts);
        const QString password = QStringLiteral("secret-pass-1");
        QVERIFY(QCoro::waitFor(api().register_(email, QStringLiteral("Free Lancer"), password)).ok());
        QVERIFY(QCoro::waitFor(api().login(email, password)).ok());
        const auto user = QCoro::waitFor(api().getUser());
        QVERIFY(user.ok() && user.value()->id);
        m_userId = *user.value()->id;
        m_other = std::make_unique<Api>(m_service.base);
        QVERIFY(m_other->addTrustedCaCertificates(m_service.dataDir.filePath(QStringLiteral("tls/ca.pem"))));
        m_presenter->dialogs.clear();
    }

    void cleanup()
    {
        m_relay->eatAnswers = false;
        m_relay->restore();
        m_relay->letGo();
        idle();
        Router::instance().clear();
        ControllerRegistry::instance().reset();
        m_other.reset();
    }

    void cleanupTestCase()
    {
        Api::setInstance(nullptr);
        m_relay.reset();
        QVERIFY(m_service.stop());
    }

    // A client, a project for it and a transaction for that project, made
    // with the line cut: listed at once under local ids that name each
    // other, still there after a restart, and once the line is back each is
    // on the service exactly once, the lists naming them by their real ids.
    void recordsMadeOfflineReachTheServiceOnce()
    {
        startProgram();
        QVERIFY(idle());
        QVERIFY(status()->reachable());
        m_relay->cut();

        const auto client = QCoro::waitFor(clients()->saveNew(named(QStringLiteral("Acme"))));
        QVERIFY(client.ok());
        QVERIFY(client.value().queued);
        const qint64 localClient = *client.value().record->id;
        QVERIFY(localClient < 0);
        QVERIFY(!status()->reachable());
        QVERIFY(status()->unreachableSince().isValid());

        auto project = std::make_shared<Project>();
        project->name = QStringLiteral("Website");
        project->clientId = localClient;
        project->startDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        const auto savedProject = QCoro::waitFor(projects()->saveNew(project));
        QVERIFY(savedProject.ok() && savedProject.value().queued);
        const qint64 localProject = *savedProject.value().record->id;
        QVERIFY(localProject < 0);

        auto transaction = std::make_shared<TransactionObject>();
        transaction->price = 1200.0;
        transaction->currency = *Get::find<CurrencyController>()->currencies().front();
        transaction->status = TransactionStatus::paid;
        transaction->date = QDateTime(QDate(2024, 3, 15), QTime(10, 0));
        transaction->name = QStringLiteral("Invoice");
        transaction->projectId = localProject;
        const auto savedTransaction = QCoro::waitFor(transactions()->saveNew(transaction));
        QVERIFY(savedTransaction.ok() && savedTransaction.value().queued);
        QCOMPARE(status()->waiting(), 3);
        QCOMPARE(status()->setAside(), 0);
        QCOMPARE(transactions()->transactions().size(), std::size_t(1));
        QVERIFY(m_presenter->dialogs.empty()); // nothing modal while the service is away

        // A restart with the line still cut lists them from the store.
        startProgram(false);
        QCOMPARE(status()->waiting(), 3);
        QCOMPARE(clients()->clients().size(), std::size_t(1));
        QCOMPARE(projects()->projects().front()->clientId, std::optional<qint64>(localClient));
        QCOMPARE(transactions()->transactions().front()->projectId, std::optional<qint64>(localProject));
        QTRY_VERIFY(!status()->sending());
        QVERIFY(!status()->reachable());

        QVERIFY(m_relay->restore());
        QSignalSpy statusChanges(status(), &SyncStatus::changed);
        records()->sendNow();
        QTRY_COMPARE_WITH_TIMEOUT(status()->waiting(), 0, 10000);
        QVERIFY(idle());
        QVERIFY(status()->reachable());
        QVERIFY(!status()->unreachableSince().isValid());
        QVERIFY(!statusChanges.isEmpty());

        const auto onService = got(m_other->getClients());
        QCOMPARE(onService.size(), std::size_t(1));
        const auto projectsThere = got(m_other->getProjects());
        QCOMPARE(projectsThere.size(), std::size_t(1));
        QCOMPARE(projectsThere.front()->clientId, onService.front()->id);
        const auto transactionsThere = got(m_other->getTransactions());
        QCOMPARE(transactionsThere.size(), std::size_t(1));
        QCOMPARE(transactionsThere.front()->projectId, projectsThere.front()->id);

        QCOMPARE(clients()->clients().size(), std::size_t(1));
        QCOMPARE(clients()->clients().front()->id, onService.front()->id);
        QCOMPARE(projects()->projects().size(), std::size_t(1));
        QCOMPARE(projects()->projects().front()->id, projectsThere.front()->id);
        QCOMPARE(projects()->projects().front()->clientId, onService.front()->id);
        QCOMPARE(transactions()->transactions().size(), std::size_t(1));
        QCOMPARE(transactions()->transactions().front()->id, transactionsThere.front()->id);
        QCOMPARE(transactions()->transactions().front()->projectId, projectsThere.front()->id);
    }

    // An edit of a record made offline goes out after its creation, on the
    // revision the creation got; a removal of one whose creation has not gone
    // out takes the creation back, and the service never hears of it.
    // Edited or removed while it waits. A creation that never went out is
    // taken back with its edits; one that went out once (no answer came, so
    // the service may hold it) is followed by its deletion. A save made
    // while the queue waits out the service is kept without being tried.
    void offlineRecordEditedOrRemovedBeforeItWasSent_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("tried");
        QTest::addColumn<QStringList>("onService");
        QTest::newRow("edited") << false << true << QStringList{QStringLiteral("Acme Ltd")};
        QTest::newRow("removed after it was tried") << true << true << QStringList{};
        QTest::newRow("removed before it was tried") << true << false << QStringList{QStringLiteral("First")};
    }

    void offlineRecordEditedOrRemovedBeforeItWasSent()
    {
        QFETCH(bool, remove);
        QFETCH(bool, tried);
        QFETCH(QStringList, onService);
        startProgram();
        QVERIFY(idle());
        m_relay->cut();
        int waitingBefore = 0;
        if (!tried) {
            // Tried and failed: the queue now waits out the service.
            const auto first = QCoro::waitFor(clients()->saveNew(named(QStringLiteral("First"))));
            QVERIFY(first.ok() && first.value().queued);
            waitingBefore = 1;
        }
        const auto made = QCoro::waitFor(clients()->saveNew(named(QStringLiteral("Acme"))));
        QVERIFY(made.ok() && made.value().queued);
        if (remove) {
            const auto removed = QCoro::waitFor(clients()->saveRemoval(made.value().record));
            QVERIFY(removed.ok());
            // Never tried: nothing of it is left to send. Tried: its deletion follows it.
            QCOMPARE(removed.value().queued, tried);
            QCOMPARE(status()->waiting(), waitingBefore + (tried ? 2 : 0));
            QCOMPARE(clients()->clients().size(), std::size_t(waitingBefore));
        } else {
            auto edited = std::make_shared<Client>(*made.value().record);
            edited->name = QStringLiteral("Acme Ltd");
            const auto saved = QCoro::waitFor(clients()->saveChange(edited));
            QVERIFY(saved.ok() && saved.value().queued);
            QCOMPARE(clients()->clients().size(), std::size_t(1));
            QCOMPARE(clients()->clients().front()->name, std::optional<QString>(QStringLiteral("Acme Ltd")));
        }

        QVERIFY(m_relay->restore());
        records()->sendNow();
        QTRY_COMPARE_WITH_TIMEOUT(status()->waiting(), 0, 10000);
        QVERIFY(idle());
        QCOMPARE(serviceClientNames(), onService);
        QCOMPARE(status()->setAside(), 0);
        QCOMPARE(clients()->clients().size(), std::size_t(onService.size()));
    }

    // F5 while a record made here waits to be sent: the list is the store's,
    // so the record stays listed (the service's full list does not have it
    // yet), the waiting change goes at once and the pull brings the rest.
    void reloadKeepsWhatWaitsAndSendsIt()
    {
        startProgram();
        QVERIFY(idle());
        m_relay->cut();
        const auto made = QCoro::waitFor(clients()->saveNew(named(QStringLiteral("Kept"))));
        QVERIFY(made.ok() && made.value().queued);
        QVERIFY(m_relay->restore());

        const auto reloaded = QCoro::waitFor(clients()->reload());
        QVERIFY2(reloaded.ok(), qPrintable(reloaded.ok() ? QString() : reloaded.error().message));
        QCOMPARE(clients()->clients().size(), std::size_t(1));
        QCOMPARE(clients()->clients().front()->name, std::optional<QString>(QStringLiteral("Kept")));
        QTRY_COMPARE_WITH_TIMEOUT(status()->waiting(), 0, 10000);
        QVERIFY(idle());
        QCOMPARE(serviceClientNames(), QStringList{QStringLiteral("Kept")});
        QCOMPARE(clients()->clients().size(), std::size_t(1));
        QVERIFY(clients()->clients().front()->id > 0);
    }

    // A save whose answer is lost after the service committed is kept and
    // sent again with its key: the service answers with the record it made
    // the first time, and no second one appears.
    void lostAnswerMakesNoSecondRecord()
    {
        startProgram();
        QVERIFY(idle());
        m_relay->eatAnswers = true;
        const auto saved = QCoro::waitFor(clients()->saveNew(named(QStringLiteral("Acme"))));
        QVERIFY(saved.ok());
        QVERIFY(saved.value().queued);
        QVERIFY(m_relay->eaten > 0);
        QCOMPARE(serviceClientNames(), QStringList{QStringLiteral("Acme")});
        QCOMPARE(status()->waiting(), 1);

        m_relay->eatAnswers = false;
        records()->sendNow();
        QTRY_COMPARE_WITH_TIMEOUT(status()->waiting(), 0, 10000);
        QVERIFY(idle());
        const auto onService = got(m_other->getClients());
        QCOMPARE(onService.size(), std::size_t(1));
        QCOMPARE(clients()->clients().size(), std::size_t(1));
        QCOMPARE(clients()->clients().front()->id, onService.front()->id);
    }

    // A save the service refuses comes back as its error, shown once as
    // before; the change never existed: nothing waits, nothing is set
    // aside, and the list and the store hold what they held.
    void refusedSaveReturnsTheErrorAndLeavesNothing_data()
    {
        QTest::addColumn<bool>("creation");
        QTest::addColumn<QString>("name");
        QTest::newRow("a creation without a name") << true << QString();
        QTest::newRow("a rename beyond the longest name") << false << QString(201, QLatin1Char('x'));
    }

    void refusedSaveReturnsTheErrorAndLeavesNothing()
    {
        QFETCH(bool, creation);
        QFETCH(QString, name);
        startProgram();
        const auto acme = QCoro::waitFor(clients()->saveNew(named(QStringLiteral("Acme"))));
        QVERIFY(acme.ok() && !acme.value().queued);
        QVERIFY(idle());
        m_presenter->dialogs.clear();

        RecordPtr<Client> sent = named(name);
        if (!creation) {
            sent = std::make_shared<Client>(*acme.value().record);
            sent->name = name;
        }
        const auto outcome = QCoro::waitFor(creation ? clients()->saveNew(sent) : clients()->saveChange(sent));
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.error().kind, ApiErrorKind::Refused);
        QCOMPARE(outcome.error().status, 422);
        QVERIFY(!outcome.error().message.isEmpty());
        QCOMPARE(m_presenter->dialogs.size(), std::size_t(1));
        QCOMPARE(status()->waiting(), 0);
        QCOMPARE(status()->setAside(), 0);
        QVERIFY(records()->setAsideChanges().value().empty());
        QCOMPARE(clients()->clients().size(), std::size_t(1));
        QCOMPARE(clients()->clients().front()->name, std::optional<QString>(QStringLiteral("Acme")));
        const auto stored = records()->store()->records(RecordKind::Client).value();
        QCOMPARE(stored.size(), std::size_t(1));
        QCOMPARE(stored.front().record.value(QStringLiteral("name")).toString(), QStringLiteral("Acme"));
    }

    // A change the service refuses during a replay (nobody waits for it) is
    // set aside with its reason, not shown in a dialog, and does not hold
    // up the change behind it; dismissing it brings the service's version
    // of the record back here and into the list.
    void refusedInTheQueueIsSetAsideUntilDismissed()
    {
        startProgram();
        const auto acme = QCoro::waitFor(clients()->saveNew(named(QStringLiteral("Acme"))));
        QVERIFY(acme.ok() && !acme.value().queued);
        QVERIFY(idle());
        m_presenter->dialogs.clear();
        const qint64 id = *acme.value().record->id;
        const std::shared_ptr<LocalStore> store = records()->store();
        QVERIFY(store->queueUpdate(RecordKind::Client, id,
                                   QJsonObject{{QStringLiteral("name"), QString(201, QLatin1Char('x'))}})
                    .ok());
        QVERIFY(store->queueCreate(RecordKind::Client, QJsonObject{{QStringLiteral("name"), QStringLiteral("Bolt")}})
                    .ok());
        records()->sendNow();
        QTRY_COMPARE_WITH_TIMEOUT(status()->setAside(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(status()->waiting(), 0, 10000);
        QVERIFY(idle());
        QVERIFY(m_presenter->dialogs.empty());
        QCOMPARE(serviceClientNames(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Bolt")}));
        const auto setAside = records()->setAsideChanges().value();
        QCOMPARE(setAside.size(), std::size_t(1));
        QCOMPARE(setAside.front().state, ChangeState::Refused);
        QVERIFY(!setAside.front().reason.isEmpty());
        QVERIFY(!records()->reapply(setAside.front().order).ok());

        QVERIFY(records()->dismiss(setAside.front().order).ok());
        QCOMPARE(status()->setAside(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(
            store->record(RecordKind::Client, id).value()->record.value(QStringLiteral("name")).toString(),
            QStringLiteral("Acme"), 10000);
        QTRY_COMPARE(clients()->findClient(id)->name, std::optional<QString>(QStringLiteral("Acme")));
    }

    // An edit made on a version the service no longer holds is set aside as
    // a conflict, the list showing the service's version; re-applying it
    // puts the user's values on the service.
    void conflictIsSetAsideAndReapplied()
    {
        startProgram();
        const auto acme = QCoro::waitFor(clients()->saveNew(named(QStringLiteral("Acme"))));
        QVERIFY(acme.ok() && !acme.value().queued);
        QVERIFY(idle());
        Client theirs = *acme.value().record;
        theirs.name = QStringLiteral("Theirs");
        QVERIFY(got(m_other->updateClient(theirs)));

        QSignalSpy setAsideMoves(status(), &SyncStatus::setAsideChanged);
        auto mine = std::make_shared<Client>(*acme.value().record);
        mine->name = QStringLiteral("Mine");
        const auto outcome = QCoro::waitFor(clients()->saveChange(mine));
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.error().status, 412);
        QCOMPARE(status()->setAside(), 1);
        QCOMPARE(status()->waiting(), 0);
        QVERIFY(!setAsideMoves.isEmpty());
        QCOMPARE(clients()->clients().front()->name, std::optional<QString>(QStringLiteral("Theirs")));
        const auto setAside = records()->setAsideChanges().value();
        QCOMPARE(setAside.size(), std::size_t(1));
        QCOMPARE(setAside.front().state, ChangeState::Conflict);
        QCOMPARE(setAside.front().values.value(QStringLiteral("name")).toString(), QStringLiteral("Mine"));
        // The optional fields beside the others, as in the service's version.
        QVERIFY(AccountRecords::flatValues(setAside.front()).contains(QStringLiteral("email")));
        QVERIFY(setAside.front().serviceVersion->contains(QStringLiteral("email")));
        QVERIFY(setAside.front().serviceVersion);
        QCOMPARE(setAside.front().serviceVersion->value(QStringLiteral("name")).toString(), QStringLiteral("Theirs"));

        QVERIFY(records()->reapply(setAside.front().order).ok());
        QCOMPARE(status()->setAside(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(status()->waiting(), 0, 10000);
        QVERIFY(idle());
        QCOMPARE(serviceClientNames(), QStringList{QStringLiteral("Mine")});
        QCOMPARE(clients()->clients().size(), std::size_t(1));
        QCOMPARE(clients()->clients().front()->name, std::optional<QString>(QStringLiteral("Mine")));
        // A refused change is not re-applied: the user edits and saves it.
        QVERIFY(!records()->reapply(setAside.front().order).ok());
    }
};

QTEST_MAIN(TestOfflineWrites)
#include "tst_offline_writes.moc"
