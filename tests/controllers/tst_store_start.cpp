// The lists against a real brivane-server, started from the account's
// local store: a second start shows the records before the service has
// answered anything, a change made elsewhere comes in through the changes
// feed without any list being read in full, and a sign-out takes the store
// with it, asking first when changes made here still wait.
#include "data_controllers/bindings/auth_binding.h"
#include "data_controllers/bindings/client_binding.h"
#include "data_controllers/bindings/currency_binding.h"
#include "data_controllers/bindings/log_binding.h"
#include "data_controllers/bindings/project_binding.h"
#include "data_controllers/bindings/tranasaction_binding.h"
#include "data_controllers/client_controller.h"
#include "data_controllers/core_auth_controller.h"
#include "data_controllers/currency_controller.h"
#include "data_controllers/log_controller.h"
#include "data_controllers/project_controller.h"
#include "data_controllers/transaction_controller.h"
#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "recording_presenter.h"
#include "service_relay.h"
#include "router/router.h"
#include "services/api.h"
#include "state/controller_registry.h"
#include "test_paths.h"
#include "translations.h"

#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
// Runs the event loop until the task is done and unwraps its answer. A failure is logged and
// becomes a default-constructed T, so callers put the result in QVERIFY, where an empty one fails
// the case.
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

// The names in the order the controller holds them. A client without a name counts as an empty
// string, so a comparison with this list also checks how many clients there are.
QStringList clientNames()
{
    QStringList names;
    for (const auto &client : Get::find<ClientController>()->clients())
        names.append(client->name.value_or(QString()));
    return names;
}
} // namespace

// The service, its data folder and the relay are shared by the cases; the account and the
// controllers are new for each. Members are destroyed in reverse order, so m_server, whose
// destructor kills a process still running, goes before the folders it works in.
class TestStoreStart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_serviceData;
    QTemporaryDir m_appData;
    QProcess m_server;
    // Reading the process output empties it, so whatever is read is appended here. It is never
    // cleared: counts taken from it cover the whole run, not one case.
    QString m_serverLog;
    // The service's own address. Clients standing for another machine use it, so an answer held by
    // the relay does not hold theirs.
    QUrl m_direct;
    std::unique_ptr<ServiceRelay> m_relay;
    FakePlatform m_platform;
    std::unique_ptr<RecordingPresenter> m_presenter;
    qint64 m_userId = 0;
    // Raised by init() and never reset, also between the rows of a data-driven case, which gives
    // each run an address not registered before.
    int m_accounts = 0;

    static Api &api() { return Api::instance(); }
    static CoreAuthController *auth() { return Get::find<CoreAuthController>(); }

    // The requests the service logged for this path so far.
    int served(const QString &method, const QString &path)
    {
        m_serverLog += QString::fromUtf8(m_server.readAllStandardOutput() + m_server.readAllStandardError());
        // The character after the path must be a slash, a question mark or white space.
        // "/api/clients" thus matches "/api/clients?x=1" and also "/api/clients/5", but not a
        // longer word that begins the same way.
        const QRegularExpression line(QStringLiteral(" %1 %2[/?\\s]").arg(method, QRegularExpression::escape(path)));
        return int(m_serverLog.count(line));
    }

    // Waits up to 10 seconds for the program's own client to have no request open, and returns
    // false if that does not happen. Requests of a separate Api object are not seen here.
    static bool idle()
    {
        return QTest::qWaitFor([] { return api().requestsUnderway() == 0; }, 10000);
    }

    // A start of the program as far as the lists go: the data controllers
    // registered afresh, as at every start, with the currencies read.
    static void startProgram()
    {
        // The old controllers go before new ones are registered, so nothing held in memory carries
        // over and what a list shows later was read again. Nobody is signed in yet: the caller can
        // set the relay to hold between this and signIn().
        Router::instance().clear();
        ControllerRegistry::instance().reset();
        AuthBinding().dependencies();
        CurrencyBinding().dependencies();
        ProjectBinding().dependencies();
        TranasactionBinding().dependencies();
        ClientBinding().dependencies();
        LogBinding().dependencies();
        // income() copies the first currency, so the list must not be empty when this returns. The
        // wait needs answers from the service, so the relay must not be holding yet.
        QVERIFY(QTest::qWaitFor([] { return !Get::find<CurrencyController>()->currencies().empty(); }, 10000));
    }

    // Hands the user straight to the auth controller; the login request was already made in
    // init(). The address is built from the same m_accounts value init() used, so it names the
    // same account.
    void signIn()
    {
        auto user = std::make_shared<UserObject>();
        user->id = m_userId;
        user->email = QStringLiteral("store%1@example.org").arg(m_accounts);
        auth()->setUser(user);
    }

    static TransactionObject income(qint64 projectId, double price)
    {
        TransactionObject transaction;
        transaction.price = price;
        transaction.currency = *Get::find<CurrencyController>()->currencies().front();
        transaction.status = TransactionStatus::paid;
        transaction.date = QDateTime(QDate(2024, 3, 15), QTime(10, 0));
        transaction.name = QStringLiteral("Invoice");
        transaction.projectId = projectId;
        return transaction;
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
        m_server.setProgram(QString::fromUtf8(testpaths::serverBinary()));
        // Port 0 lets the system choose a free port, so the real address is known only from what
        // the service prints once it listens.
        m_server.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data-dir"),
                               m_serviceData.path(), QStringLiteral("--argon2-memory"), QStringLiteral("19"),
                               QStringLiteral("--argon2-iterations"), QStringLiteral("2"),
                               QStringLiteral("--auth-rate-limit"), QStringLiteral("1000"),
                               QStringLiteral("--log-level"), QStringLiteral("debug")});
        m_server.start();
        QVERIFY2(m_server.waitForStarted(10000), qPrintable(m_server.errorString()));
        static const QRegularExpression listening(QStringLiteral("brivane-server listening on (https://\\S+/api)"));
        QRegularExpressionMatch match;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The match is tried on all output so far, not just on the new piece, so a line
                // that arrives in two reads is still found.
                m_serverLog += QString::fromUtf8(m_server.readAllStandardOutput() + m_server.readAllStandardError());
                match = listening.match(m_serverLog);
                return match.hasMatch();
            },
            60000));
        m_direct = QUrl(match.captured(1));
        // Every request of the program goes through the relay, from the
        // first start on: the store's file is named after that address.
        m_relay = std::make_unique<ServiceRelay>(quint16(m_direct.port()));
        // The relay must listen before its port can be put into the address. Host and path stay
        // those of the service; only the port differs.
        QVERIFY(m_relay->listen());
        QUrl viaRelay = m_direct;
        viaRelay.setPort(m_relay->port());
        auto client = std::make_unique<Api>(viaRelay);
        // The data folder starts out empty and the service puts its certificate there, so this can
        // only be read after the service has come up.
        QVERIFY(client->addTrustedCaCertificates(m_serviceData.filePath(QStringLiteral("tls/ca.pem"))));
        Api::setInstance(std::move(client));
    }

    // Each case has an account of its own.
    void init()
    {
        const QString email = QStringLiteral("store%1@example.org").arg(++m_accounts);
        const QString password = QStringLiteral("secret-pass-1");
        QVERIFY(QCoro::waitFor(api().register_(email, QStringLiteral("Free Lancer"), password)).ok());
        QVERIFY(QCoro::waitFor(api().login(email, password)).ok());
        const auto user = QCoro::waitFor(api().getUser());
        // The id is optional, so it is checked before the next line dereferences it.
        QVERIFY(user.ok() && user.value()->id);
        m_userId = *user.value()->id;
        // The presenter outlives the cases; without this, the dialog counts they compare would
        // include earlier ones.
        m_presenter->dialogs.clear();
    }

    void cleanup()
    {
        // A case may have ended with answers still held. They are released first, as idle() would
        // otherwise wait out its full time, and the controllers go only after the requests had
        // their chance to finish.
        m_relay->letGo();
        idle();
        Router::instance().clear();
        ControllerRegistry::instance().reset();
    }

    void cleanupTestCase()
    {
        // Taken down against the order of setup: the program's client, the relay it talks to, then
        // the service, which must end by itself within 20 seconds.
        Api::setInstance(nullptr);
        m_relay.reset();
        m_server.terminate();
        QVERIFY(m_server.waitForFinished(20000));
    }

    // The second start lists what the first one had, including what was
    // saved through the lists, while every answer of the service is held;
    // the first start already read the records through the feed, and no
    // start reads a list in full.
    void secondStartShowsTheStoreBeforeTheService()
    {
        startProgram();
        signIn();
        auto client = std::make_shared<Client>();
        client->name = QStringLiteral("Acme");
        const auto storedClient = QCoro::waitFor(Get::find<ClientController>()->createClient(client));
        QVERIFY(storedClient.ok());
        Project project;
        project.name = QStringLiteral("Website");
        project.clientId = storedClient.value()->id;
        project.startDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        const auto storedProject = QCoro::waitFor(Get::find<ProjectController>()->createProject(
            std::make_shared<Project>(project)));
        QVERIFY(storedProject.ok());
        // Made by another client of the account: this start hears of it
        // through the feed only.
        Api other(m_direct);
        QVERIFY(other.addTrustedCaCertificates(m_serviceData.filePath(QStringLiteral("tls/ca.pem"))));
        // Sent past the relay and past the controllers, so the running lists are not told of it
        // directly.
        QVERIFY(got(other.createTransaction(income(*storedProject.value()->id, 1200.0))));
        QVERIFY(idle());

        startProgram();
        QVERIFY(idle());
        // Set after startProgram(), which needs the currencies answered, and before signIn(), so
        // that the requests of the new session are the ones held.
        m_relay->hold = true;
        signIn();
        // Filled as the session began, before any answer could come.
        QCOMPARE(clientNames(), QStringList{QStringLiteral("Acme")});
        QCOMPARE(Get::find<ProjectController>()->projects().size(), std::size_t(1));
        // Shows that the service was really asked and its answer kept back, so the lists compared
        // above cannot have come from it.
        QVERIFY(QTest::qWaitFor([&] { return m_relay->heldAnswers() > 0; }, 10000));
        m_relay->letGo();
        QVERIFY(idle());
        QTRY_COMPARE(Get::find<TransactionController>()->transactions().size(), std::size_t(1));
        QCOMPARE(Get::find<TransactionController>()->transactions().front()->price, std::optional<double>(1200.0));

        startProgram();
        m_relay->hold = true;
        signIn();
        // Compared without waiting, unlike in the second start: the transaction that came through
        // the feed there must by now be in the store.
        QCOMPARE(Get::find<TransactionController>()->transactions().size(), std::size_t(1));
        m_relay->letGo();
        QVERIFY(idle());
        // These counts reach back to the start of the service. Zero can be expected because this
        // case is declared first and Qt Test runs the cases in that order; a later case has to
        // compare with a count taken before.
        for (const QString &list : {QStringLiteral("/api/clients"), QStringLiteral("/api/projects"),
                                    QStringLiteral("/api/transactions"), QStringLiteral("/api/logs")})
            QVERIFY2(served(QStringLiteral("GET"), list) == 0, qPrintable(list));
        // Also shows that served() does find requests in the log, without which the zeros above
        // would prove nothing.
        QVERIFY(served(QStringLiteral("GET"), QStringLiteral("/api/changes")) > 0);
    }

    // A rename and a removal on another client reach the running lists
    // through the feed at their next load, without any full list.
    void changesElsewhereArriveThroughTheFeed()
    {
        Api other(m_direct);
        QVERIFY(other.addTrustedCaCertificates(m_serviceData.filePath(QStringLiteral("tls/ca.pem"))));
        Client first;
        first.name = QStringLiteral("Acme");
        const auto acme = got(other.createClient(first));
        Client second;
        second.name = QStringLiteral("Bolt");
        const auto bolt = got(other.createClient(second));
        QVERIFY(acme && bolt);
        // Taken before the program starts, so both the first load and the reload below are covered
        // by the comparison at the end.
        const int listsBefore = served(QStringLiteral("GET"), QStringLiteral("/api/clients"));
        startProgram();
        signIn();
        QTRY_COMPARE(clientNames(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Bolt")}));
        QVERIFY(idle());

        acme->name = QStringLiteral("Zenith");
        QVERIFY(got(other.updateClient(*acme)));
        QVERIFY(got(other.deleteClient(*bolt)));
        // Asks for the next load explicitly and waits for it, so the names can be compared at
        // once. One load has to bring both the rename and the removal.
        QCoro::waitFor(Get::find<ClientController>()->setClients());
        QCOMPARE(clientNames(), QStringList{QStringLiteral("Zenith")});
        QCOMPARE(served(QStringLiteral("GET"), QStringLiteral("/api/clients")), listsBefore);
    }

    void signOutTakesTheStore_data()
    {
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("discard");
        QTest::addColumn<bool>("storeStays");
        // The file stays in one row only: a change waits and the question is answered with cancel.
        QTest::newRow("nothing waits") << false << false << false;
        QTest::newRow("waiting, discarded") << true << true << false;
        QTest::newRow("waiting, kept") << true << false << true;
    }

    void signOutTakesTheStore()
    {
        QFETCH(bool, waiting);
        QFETCH(bool, discard);
        QFETCH(bool, storeStays);
        startProgram();
        signIn();
        auto client = std::make_shared<Client>();
        client->name = QStringLiteral("Acme");
        const auto stored = QCoro::waitFor(Get::find<ClientController>()->createClient(client));
        QVERIFY(stored.ok());
        QVERIFY(idle());
        const std::shared_ptr<LocalStore> store = auth()->accountRecords()->store();
        QVERIFY(store);
        const QString path = store->path();
        QVERIFY(QFile::exists(path));
        if (waiting) {
            // Written to the store directly and not through the controller, so the change is
            // queued there as one made without the service would be. It is the single change the
            // question has to count.
            QVERIFY(store->queueUpdate(RecordKind::Client, *stored.value()->id,
                                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Offline name")}})
                        .ok());
        }

        // Not awaited yet: the task runs up to the question and stops there. Waiting for it here
        // would never end, since the button is pressed further down.
        QCoro::Task<void> signingOut = auth()->logOut();
        if (waiting) {
            QTRY_COMPARE(m_presenter->dialogs.size(), std::size_t(1));
            const auto &question = m_presenter->dialogs.front();
            QCOMPARE(question->title, allTranslations().text(QStringLiteral("signOutWaitingTitle")));
            QVERIFY(question->contentText.contains(QLatin1Char('1')));
            QVERIFY(question->hasCancel());
            QVERIFY(!question->dismissable);
            QVERIFY(auth()->getUser()); // nothing happens before the answer
            if (discard)
                question->pressConfirm();
            else
                question->pressCancel();
        }
        QCoro::waitFor(std::move(signingOut));
        // Holds in all three rows: cancel does not call off the sign-out, it only keeps the file
        // with the waiting change.
        QVERIFY(!auth()->getUser());
        QVERIFY(!auth()->accountRecords()->store());
        QCOMPARE(QFile::exists(path), storeStays);
        if (!waiting)
            QVERIFY(m_presenter->dialogs.empty());
        QVERIFY(idle());
    }

    // A deleted account leaves no records on this machine either.
    void deletingTheAccountTakesTheStore()
    {
        startProgram();
        signIn();
        QVERIFY(idle());
        const std::shared_ptr<LocalStore> store = auth()->accountRecords()->store();
        QVERIFY(store);
        const QString path = store->path();
        // A draft that still waits must not save the file here, unlike in the sign-out case where
        // cancel keeps it.
        QVERIFY(store->queueCreate(RecordKind::Client, QJsonObject{{QStringLiteral("name"), QStringLiteral("Draft")}})
                    .ok());
        // The call returns false with only the question shown. The deletion starts from the
        // confirm button, with no task to wait for, so the end is seen by polling until the user
        // is gone.
        QVERIFY(!QCoro::waitFor(auth()->deleteMyAccount()));
        QCOMPARE(m_presenter->dialogs.size(), std::size_t(1));
        m_presenter->dialogs.front()->pressConfirm();
        QTRY_VERIFY_WITH_TIMEOUT(!auth()->getUser(), 10000);
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestStoreStart)
#include "tst_store_start.moc"
