// The local store on its own: what it keeps across a reopen and a kill -9,
// how an acknowledged creation's real id reaches everything that named it,
// and the back-off of the queue's retries.
#include "local_store/change_queue.h"
#include "local_store/local_store.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brivane;

namespace {
const QUrl kService(QStringLiteral("https://crm.example.org:8443/api"));
constexpr qint64 kUser = 42;

std::unique_ptr<LocalStore> openStore(const QString &folder, qint64 user = kUser)
{
    StoreResult<std::unique_ptr<LocalStore>> opened = LocalStore::open(folder, kService, user);
    if (!opened.ok())
        qWarning() << opened.error().message;
    return opened.ok() ? std::move(opened).value() : nullptr;
}

QJsonObject named(const QString &name)
{
    return QJsonObject{{QStringLiteral("name"), name}};
}
} // namespace

class TestLocalStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileNameNamesServiceAndUser_data()
    {
        QTest::addColumn<QUrl>("service");
        QTest::addColumn<qint64>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("port and path") << kService << qint64(42)
                                       << QStringLiteral("records-crm.example.org_8443_api-user42.sqlite");
        QTest::newRow("default port") << QUrl(QStringLiteral("https://CRM.example.org/api")) << qint64(7)
                                      << QStringLiteral("records-crm.example.org_api-user7.sqlite");
        QTest::newRow("no path") << QUrl(QStringLiteral("https://10.0.0.2:9000")) << qint64(7)
                                 << QStringLiteral("records-10.0.0.2_9000-user7.sqlite");
        // What is not the address stays out of the name (a token passed in the
        // address's user part, a query).
        QTest::newRow("user info and query dropped")
            << QUrl(QStringLiteral("https://me:Bearer%20abc@crm.example.org/api?x=../../y")) << qint64(3)
            << QStringLiteral("records-crm.example.org_api-user3.sqlite");
    }
    void fileNameNamesServiceAndUser()
    {
        QFETCH(QUrl, service);
        QFETCH(qint64, user);
        QFETCH(QString, expected);
        QCOMPARE(LocalStore::fileName(service, user), expected);
    }

    void storeIsOwnerOnlyAndSurvivesReopen()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("stores"));
        qint64 localId = 0;
        {
            auto store = openStore(folder);
            QVERIFY(store);
            const QFileInfo file(store->path());
            QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                           | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
            QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther),
                     QFileDevice::Permissions());
            const QJsonObject knownRecord{{QStringLiteral("id"), 5}, {QStringLiteral("name"), QStringLiteral("Known")}};
            const ChangeEntry known{QStringLiteral("client"), 5, 9, false, knownRecord};
            QVERIFY(store->applyFeed({known}, 9).ok());
            const auto created = store->queueCreate(RecordKind::Client, named(QStringLiteral("Offline")));
            QVERIFY(created.ok());
            localId = created.value().recordId;
            QVERIFY(localId < 0);
            QVERIFY(store->queueUpdate(RecordKind::Client, 5, named(QStringLiteral("Known, renamed"))).ok());
        }
        auto store = openStore(folder);
        QVERIFY(store);
        QCOMPARE(store->feedRevision().value(), qint64(9));
        const auto clients = store->records(RecordKind::Client).value();
        QCOMPARE(clients.size(), 2u);
        QCOMPARE(clients[0].id, localId);
        QCOMPARE(clients[1].record.value(QStringLiteral("name")).toString(), QStringLiteral("Known, renamed"));
        QCOMPARE(clients[1].revision, qint64(9));
        const auto waiting = store->changes(ChangeState::Waiting).value();
        QCOMPARE(waiting.size(), 2u);
        QCOMPARE(waiting[0].operation, ChangeOperation::Create);
        QVERIFY(!QUuid::fromString(waiting[0].clientKey).isNull());
        QCOMPARE(waiting[1].operation, ChangeOperation::Update);
        QCOMPARE(waiting[1].baseRevision, qint64(9));
        // Another account on the same service has a store of its own.
        auto other = openStore(folder, kUser + 1);
        QVERIFY(other && other->path() != store->path());
        QCOMPARE(other->records(RecordKind::Client).value().size(), 0u);

        // Removing the account's store takes its write-ahead files along and
        // leaves the other account's.
        const QString path = store->path();
        store.reset();
        QVERIFY(LocalStore::remove(folder, kService, kUser).ok());
        for (const char *suffix : {"", "-wal", "-shm"})
            QVERIFY2(!QFile::exists(path + QLatin1String(suffix)), suffix);
        QVERIFY(QFile::exists(other->path()));
    }

    // A child process queues changes and is killed -9 at an arbitrary point:
    // every change it reported done is there, whole, and the file is sound.
    void killedWriterLeavesWholeSteps()
    {
        QTemporaryDir dir;
        int pipeFds[2];
        QCOMPARE(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            auto store = openStore(dir.path());
            for (int i = 0; store; ++i) {
                QJsonObject values = named(QStringLiteral("client %1").arg(i));
                values.insert(QStringLiteral("note"), QString(2000, QLatin1Char('x')));
                if (!store->queueCreate(RecordKind::Client, values).ok())
                    break;
                const char done = 1;
                if (::write(pipeFds[1], &done, 1) != 1)
                    break;
            }
            ::_exit(1);
        }
        ::close(pipeFds[1]);
        int reported = 0;
        char done = 0;
        while (reported < 40 && ::read(pipeFds[0], &done, 1) == 1)
            ++reported;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(pipeFds[0], &done, 1) == 1)
            ++reported;
        ::close(pipeFds[0]);
        QVERIFY(WIFSIGNALED(status));

        auto store = openStore(dir.path());
        QVERIFY(store);
        const auto waiting = store->changes().value();
        const auto clients = store->records(RecordKind::Client).value();
        QVERIFY(int(waiting.size()) >= reported);
        // Each step wrote its record and its change together, or neither.
        QCOMPARE(clients.size(), waiting.size());
        for (const QueuedChange &change : waiting)
            QCOMPARE(change.values.value(QStringLiteral("note")).toString().size(), 2000);
    }

    // The service's answer to a creation names the record by its real id:
    // queued changes and stored records that used the local one follow, and
    // a later change of the record goes out on the revision the creation got.
    void acknowledgedCreationRewritesLocalIds()
    {
        QTemporaryDir dir;
        auto store = openStore(dir.path());
        QVERIFY(store);
        const QueuedChange client = store->queueCreate(RecordKind::Client, named(QStringLiteral("ACME"))).value();
        QJsonObject projectValues = named(QStringLiteral("Site"));
        projectValues.insert(QStringLiteral("client_id"), client.recordId);
        const QueuedChange project = store->queueCreate(RecordKind::Project, projectValues).value();
        QJsonObject logValues{{QStringLiteral("project_id"), project.recordId}, {QStringLiteral("second"), 60}};
        QVERIFY(store->queueCreate(RecordKind::Log, logValues).ok());
        QVERIFY(store->queueUpdate(RecordKind::Client, client.recordId, named(QStringLiteral("ACME GmbH"))).ok());

        QJsonObject answered = named(QStringLiteral("ACME"));
        answered.insert(QStringLiteral("id"), 700);
        QVERIFY(store->acknowledge(client, StoredRecord{RecordKind::Client, 700, 31, answered}).ok());

        auto waiting = store->changes(ChangeState::Waiting).value();
        QCOMPARE(waiting.size(), 3u);
        QCOMPARE(waiting[0].values.value(QStringLiteral("client_id")).toInteger(), 700);
        QCOMPARE(waiting[2].recordId, qint64(700));
        QCOMPARE(waiting[2].baseRevision, qint64(31));
        QCOMPARE(waiting[2].values.value(QStringLiteral("id")).toInteger(), 700);
        // The record here keeps the later values the user typed.
        const auto stored = store->record(RecordKind::Client, 700).value();
        QVERIFY(stored);
        QCOMPARE(stored->revision, qint64(31));
        QCOMPARE(stored->record.value(QStringLiteral("name")).toString(), QStringLiteral("ACME GmbH"));
        QVERIFY(!store->record(RecordKind::Client, client.recordId).value());
        const auto storedProject = store->record(RecordKind::Project, project.recordId).value();
        QCOMPARE(storedProject->record.value(QStringLiteral("client_id")).toInteger(), 700);

        QJsonObject projectAnswer = projectValues;
        projectAnswer.insert(QStringLiteral("id"), 800);
        projectAnswer.insert(QStringLiteral("client_id"), 700);
        QVERIFY(store->acknowledge(waiting[0], StoredRecord{RecordKind::Project, 800, 32, projectAnswer}).ok());
        waiting = store->changes(ChangeState::Waiting).value();
        QCOMPARE(waiting[0].kind, RecordKind::Log);
        QCOMPARE(waiting[0].values.value(QStringLiteral("project_id")).toInteger(), 800);
    }

    // The feed does not overwrite a record whose change is still waiting
    // (the change is sent and the service judges it), and applies the rest.
    void feedLeavesRecordsWithWaitingChanges()
    {
        QTemporaryDir dir;
        auto store = openStore(dir.path());
        QVERIFY(store);
        auto client = [](qint64 id, const char *name) {
            return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), QLatin1String(name)}};
        };
        QVERIFY(store->applyFeed({{QStringLiteral("client"), 1, 3, false, client(1, "One")},
                                  {QStringLiteral("client"), 2, 3, false, client(2, "Two")}},
                                 3)
                    .ok());
        QVERIFY(store->queueUpdate(RecordKind::Client, 1, client(1, "One, mine")).ok());
        QVERIFY(store->applyFeed({{QStringLiteral("client"), 1, 5, false, client(1, "One, theirs")},
                                  {QStringLiteral("client"), 2, 5, true, {}}},
                                 5)
                    .ok());
        const auto clients = store->records(RecordKind::Client).value();
        QCOMPARE(clients.size(), 1u);
        QCOMPARE(clients[0].record.value(QStringLiteral("name")).toString(), QStringLiteral("One, mine"));
        QCOMPARE(clients[0].revision, qint64(3));
        QCOMPARE(store->feedRevision().value(), qint64(5));
    }

    void retryBackoffDoublesToFiveMinutes_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        const int expected[] = {0, 5, 10, 20, 40, 80, 160, 300, 300, 300};
        for (int failures = 0; failures < 10; ++failures)
            QTest::addRow("%d failures", failures) << failures << expected[failures];
        QTest::newRow("very many") << 1000 << 300;
    }
    void retryBackoffDoublesToFiveMinutes()
    {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        QCOMPARE(RetryBackoff::delayAfter(failures).count(), qint64(seconds));
    }
};

QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_local_store.moc"
