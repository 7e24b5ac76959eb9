// The local store, its change queue and the changes feed against a real
// brivane-server: a creation whose answer was lost, a refused change that
// does not hold up the rest, conflicts set aside with both versions, an
// unreachable service, and two stores of one account that end up equal.
#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "helpers/shared_preference.h"
#include "local_service.h"
#include "local_store/change_queue.h"
#include "local_store/changes_feed.h"
#include "model/project/project.h"
#include "recording_presenter.h"
#include "service_relay.h"
#include "services/index.h"
#include "test_paths.h"
#include "translations.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
QJsonObject named(const QString &name)
{
    return QJsonObject{{QStringLiteral("name"), name}};
}

// Every record of a kind as the service lists it, by id.
QMap<qint64, QString> serviceClientNames(Api &api)
{
    QMap<qint64, QString> out;
    const auto clients = QCoro::waitFor(api.getClients());
    if (clients.ok()) {
        for (const auto &client : clients.value())
            out.insert(client->id.value_or(0), client->name.value_or(QString()));
    }
    return out;
}

QMap<qint64, QString> storedNames(LocalStore &store, RecordKind kind)
{
    QMap<qint64, QString> out;
    for (const StoredRecord &record : store.records(kind).value())
        out.insert(record.id, record.record.value(QStringLiteral("name")).toString());
    return out;
}
} // namespace

class TestOfflineSync : public QObject
{
    Q_OBJECT
    LocalService m_service;
    QTemporaryDir m_stores;
    QUrl m_base;
    qint64 m_userId = 0;
    int m_accounts = 0;
    FakePlatform m_platform;
    std::unique_ptr<RecordingPresenter> m_presenter;
    static Api &api() { return Api::instance(); }

    std::unique_ptr<LocalStore> openStore(const QString &name)
    {
        auto opened = LocalStore::open(m_stores.filePath(name), m_base, m_userId);
        return opened.ok() ? std::move(opened).value() : nullptr;
    }

    // A client of the service whose line runs through a relay the test
    // controls (to swallow answers after the service has them).
    struct ShakyLine {
        explicit ShakyLine(quint16 servicePort)
            : relay(servicePort)
        {
        }
        ServiceRelay relay;
        std::unique_ptr<Api> api;
    };
    std::unique_ptr<ShakyLine> shakyLine()
    {
        auto line = std::make_unique<ShakyLine>(quint16(m_base.port()));
        if (!line->relay.listen())
            return nullptr;
        QUrl viaRelay = m_base;
        viaRelay.setPort(line->relay.port());
        auto transport = std::make_shared<HttpsTransport>();
        if (!transport->addTrustedCaCertificates(m_service.dataDir.filePath(QStringLiteral("tls/ca.pem"))))
            return nullptr;
        line->api = std::make_unique<Api>(viaRelay, transport);
        return line;
    }

    static ChangeQueue::Outcome replay(LocalStore &store, Api &through = api())
    {
        ChangeQueue queue(store, through);
        return QCoro::waitFor(queue.replay());
    }

    static bool pull(LocalStore &store, int pageSize = ChangesFeed::kPageSize, bool *resynced = nullptr)
    {
        ChangesFeed feed(store, api());
        const auto pulled = QCoro::waitFor(feed.pull(pageSize));
        if (pulled.ok() && resynced)
            *resynced = pulled.value().resynced;
        return pulled.ok();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform.install();
        PreferenceStore::instance().resetForTests();
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        m_presenter = std::make_unique<RecordingPresenter>();
        QString error;
        QVERIFY2(m_service.start(&error, 0, {QStringLiteral("--auth-rate-limit"), QStringLiteral("1000")}),
                 qPrintable(error));
        m_base = m_service.base;
        QVERIFY(m_service.pointApiHere());
    }

    // Each case has an account of its own, so the service's lists are its own.
    void init()
    {
        const QString email = QStringLiteral("offline%1@example.org").arg(++m_accounts);
        const QString password = QStringLiteral("secret-pass-1");
        QVERIFY(QCoro::waitFor(api().register_(email, QStringLiteral("Free Lancer"), password)).ok());
        QVERIFY(QCoro::waitFor(api().login(email, password)).ok());
        const auto user = QCoro::waitFor(api().getUser());
        QVERIFY(user.ok() && user.value()->id);
        m_userId = *user.value()->id;
    }

    void cleanupTestCase()
    {
        Api::setInstance(nullptr);
        QVERIFY(m_service.stop());
    }

    // The service committed the creation and the answer never arrived: the
    // change is still waiting here, and sending it again makes no second record.
    void lostAnswerMakesNoSecondRecord()
    {
        auto store = openStore(QStringLiteral("lost"));
        QVERIFY(store);
        const QueuedChange change = store->queueCreate(RecordKind::Client, named(QStringLiteral("Only once"))).value();
        // The first attempt, whose answer is lost on the way back.
        RecordChangeRequest first{"POST", QStringLiteral("/clients"), QByteArray(R"({"name":"Only once"})"),
                                  {{"Idempotency-Key", change.clientKey.toLatin1()}}};
        const auto committed = QCoro::waitFor(api().sendRecordChange(first));
        QVERIFY(committed.ok());
        QCOMPARE(committed.value().status, 200);
        const qint64 realId = qint64(committed.value().body[QStringLiteral("data")][QStringLiteral("id")].toDouble());

        const ChangeQueue::Outcome outcome = replay(*store);
        QCOMPARE(outcome.stop, ChangeQueue::Stop::Drained);
        QCOMPARE(outcome.applied, 1);
        const QMap<qint64, QString> expected{{realId, QStringLiteral("Only once")}};
        QCOMPARE(serviceClientNames(api()), expected);
        QCOMPARE(storedNames(*store, RecordKind::Client), expected);
        QVERIFY(store->record(RecordKind::Client, realId).value()->revision > 0);
        QCOMPARE(store->waitingCount().value(), qint64(0));
    }

    // The same through the queue itself: the creation goes out on a kept-alive
    // connection through a relay that swallows the service's answer and
    // cuts the line. The service has committed; the replay after it, on a
    // sound connection, makes no second record.
    void answerLostInTransitIsNotRepeated()
    {
        auto store = openStore(QStringLiteral("lost-in-transit"));
        QVERIFY(store);
        const std::unique_ptr<ShakyLine> line = shakyLine();
        QVERIFY(line);
        ServiceRelay &relay = line->relay;
        Api &shaky = *line->api;
        // The connection (and its TLS session) is up before the answers go.
        QVERIFY(QCoro::waitFor(shaky.getUser()).ok());
        QVERIFY(store->queueCreate(RecordKind::Client, named(QStringLiteral("Sent once"))).ok());

        relay.eatAnswers = true;
        QCOMPARE(replay(*store, shaky).stop, ChangeQueue::Stop::Unreachable);
        QVERIFY(relay.eaten > 0);
        QCOMPARE(serviceClientNames(api()).values(), QStringList{QStringLiteral("Sent once")});
        QCOMPARE(store->waitingCount().value(), qint64(1));

        QCOMPARE(replay(*store).applied, 1);
        QCOMPARE(serviceClientNames(api()).size(), 1);
        QCOMPARE(storedNames(*store, RecordKind::Client), serviceClientNames(api()));
    }

    // An edit or a deletion the service applied whose answer never came back
    // is sent again on the revision it was made on. The service's record
    // then already shows it (or is gone): that is the change applied, not a
    // conflict for the user to settle. The project's rate goes out as a
    // number and comes back as text, its client as a nested record.
    void lostAnswerOfAnEditIsNoConflict_data()
    {
        QTest::addColumn<bool>("deletion");
        QTest::newRow("edit") << false;
        QTest::newRow("deletion") << true;
    }
    void lostAnswerOfAnEditIsNoConflict()
    {
        QFETCH(bool, deletion);
        auto store = openStore(QStringLiteral("lost-edit-%1").arg(deletion));
        QVERIFY(store);
        QVERIFY(store->queueCreate(RecordKind::Client, named(QStringLiteral("Acme"))).ok());
        QCOMPARE(replay(*store).applied, 1);
        const qint64 clientId = storedNames(*store, RecordKind::Client).firstKey();
        Project project;
        project.name = QStringLiteral("Site");
        project.clientId = clientId;
        project.hourlyRate = 40.0;
        project.currency = QStringLiteral("USD");
        project.status = ProjectStatus::active;
        QVERIFY(store->queueCreate(RecordKind::Project, project.toJson().toJsonObject()).ok());
        QCOMPARE(replay(*store).applied, 1);
        const qint64 projectId = storedNames(*store, RecordKind::Project).firstKey();

        QueuedChange change;
        RecordChangeRequest first;
        if (deletion) {
            const auto queued = store->queueDelete(RecordKind::Project, projectId);
            QVERIFY(queued.ok() && queued.value());
            change = *queued.value();
            first = {"DELETE", QStringLiteral("/projects/%1").arg(projectId), std::nullopt, {}};
        } else {
            project.id = projectId;
            project.hourlyRate = 77.0;
            const auto queued = store->queueUpdate(RecordKind::Project, projectId, project.toJson().toJsonObject());
            QVERIFY(queued.ok());
            change = queued.value();
            first = {"PUT", QStringLiteral("/projects/%1").arg(projectId),
                     QJsonDocument(change.values).toJson(QJsonDocument::Compact), {}};
        }
        first.headers.append({"If-Match", QByteArray("\"") + QByteArray::number(change.baseRevision) + "\""});
        // The first attempt, applied by the service; its answer is dropped here.
        const auto applied = QCoro::waitFor(api().sendRecordChange(first));
        QVERIFY(applied.ok());
        QCOMPARE(applied.value().status, 200);

        const ChangeQueue::Outcome outcome = replay(*store);
        QCOMPARE(outcome.stop, ChangeQueue::Stop::Drained);
        QCOMPARE(outcome.conflicts, 0);
        QCOMPARE(outcome.applied, 1);
        QCOMPARE(store->changes().value().size(), 0u);
        const auto kept = store->record(RecordKind::Project, projectId);
        QVERIFY(kept.ok());
        if (deletion) {
            QVERIFY(!kept.value());
        } else {
            QVERIFY(kept.value());
            QCOMPARE(kept.value()->record.value(QStringLiteral("hourly_rate")).toVariant().toDouble(), 77.0);
        }
    }

    // A creation that went out and got no answer may be on the service: the
    // user deleting it before the next replay must not just drop it here,
    // or the service keeps a record the user deleted. The creation goes
    // again (made once), then its deletion; nothing is left on either side.
    void deletingACreationWhoseAnswerWasLostDeletesItThere()
    {
        auto store = openStore(QStringLiteral("lost-then-deleted"));
        QVERIFY(store);
        const std::unique_ptr<ShakyLine> line = shakyLine();
        QVERIFY(line);
        ServiceRelay &relay = line->relay;
        Api &shaky = *line->api;
        QVERIFY(QCoro::waitFor(shaky.getUser()).ok());
        const QueuedChange creation = store->queueCreate(RecordKind::Client, named(QStringLiteral("Gone"))).value();

        relay.eatAnswers = true;
        QCOMPARE(replay(*store, shaky).stop, ChangeQueue::Stop::Unreachable);
        QCOMPARE(serviceClientNames(api()).size(), 1);

        const auto deletion = store->queueDelete(RecordKind::Client, creation.recordId);
        QVERIFY(deletion.ok());
        QVERIFY2(deletion.value(), "a creation that went out was taken back as if never sent");
        QCOMPARE(replay(*store).applied, 2);
        QVERIFY(serviceClientNames(api()).isEmpty());
        QVERIFY(storedNames(*store, RecordKind::Client).isEmpty());
        QCOMPARE(store->changes().value().size(), 0u);
    }

    // A creation whose answer was lost is sent again after another device
    // changed the record: the service answers it as it is now. The edit
    // waiting behind the creation was made on what was created, not on the
    // other device's version, so it meets that version as a conflict instead
    // of writing over it unseen.
    void editBehindARepeatedCreationMeetsTheOtherDevicesChange()
    {
        auto mine = openStore(QStringLiteral("repeat-mine"));
        auto theirs = openStore(QStringLiteral("repeat-theirs"));
        QVERIFY(mine && theirs);
        const std::unique_ptr<ShakyLine> line = shakyLine();
        QVERIFY(line);
        ServiceRelay &relay = line->relay;
        Api &shaky = *line->api;
        QVERIFY(QCoro::waitFor(shaky.getUser()).ok());
        const QueuedChange creation = mine->queueCreate(RecordKind::Client, named(QStringLiteral("Shared"))).value();
        relay.eatAnswers = true;
        QCOMPARE(replay(*mine, shaky).stop, ChangeQueue::Stop::Unreachable);
        QVERIFY(mine->queueUpdate(RecordKind::Client, creation.recordId, named(QStringLiteral("Mine"))).ok());

        QVERIFY(pull(*theirs));
        const qint64 id = storedNames(*theirs, RecordKind::Client).firstKey();
        QVERIFY(theirs->queueUpdate(RecordKind::Client, id, named(QStringLiteral("Theirs"))).ok());
        QCOMPARE(replay(*theirs).applied, 1);

        const ChangeQueue::Outcome outcome = replay(*mine);
        QCOMPARE(outcome.stop, ChangeQueue::Stop::Drained);
        QCOMPARE(outcome.applied, 1);
        QCOMPARE(outcome.conflicts, 1);
        QCOMPARE(serviceClientNames(api()).values(), QStringList{QStringLiteral("Theirs")});
        const auto conflicts = mine->changes(ChangeState::Conflict).value();
        QCOMPARE(conflicts.size(), 1u);
        QCOMPARE(conflicts[0].values.value(QStringLiteral("name")).toString(), QStringLiteral("Mine"));
        QCOMPARE(storedNames(*mine, RecordKind::Client), serviceClientNames(api()));
    }

    // A change the service refuses is set aside with its reason; the changes
    // behind it go, including one that names a record made offline before it.
    void refusedChangeDoesNotBlockTheRest()
    {
        auto store = openStore(QStringLiteral("refused"));
        QVERIFY(store);
        const QueuedChange first = store->queueCreate(RecordKind::Client, named(QStringLiteral("Before"))).value();
        QVERIFY(store->queueCreate(RecordKind::Client, named(QString(300, QLatin1Char('x')))).ok());
        QJsonObject project = named(QStringLiteral("Site"));
        project.insert(QStringLiteral("client_id"), first.recordId);
        QVERIFY(store->queueCreate(RecordKind::Project, project).ok());
        QVERIFY(store->queueCreate(RecordKind::Client, named(QStringLiteral("After"))).ok());

        const ChangeQueue::Outcome outcome = replay(*store);
        QCOMPARE(outcome.stop, ChangeQueue::Stop::Drained);
        QCOMPARE(outcome.applied, 3);
        QCOMPARE(outcome.refused, 1);
        QCOMPARE(serviceClientNames(api()).values(), (QStringList{QStringLiteral("Before"), QStringLiteral("After")}));
        const auto refused = store->changes(ChangeState::Refused).value();
        QCOMPARE(refused.size(), 1u);
        QVERIFY(!refused[0].reason.isEmpty());
        QCOMPARE(refused[0].values.value(QStringLiteral("name")).toString().size(), 300);
        // Shown nowhere but in the set-aside list: the queue is quiet.
        QCOMPARE(m_presenter->dialogs.size(), 0u);
        // The project made on the offline client names its real id.
        const auto projects = QCoro::waitFor(api().getProjects()).value();
        QCOMPARE(projects.size(), 1u);
        QCOMPARE(projects[0]->clientId, std::optional<qint64>(serviceClientNames(api()).firstKey()));
        QCOMPARE(storedNames(*store, RecordKind::Client), serviceClientNames(api()));
    }

    // A refused change leaves the record on the service as it was, and the
    // store shows that version again; a record whose creation was refused
    // goes, even when a change of it was queued behind the creation.
    void refusedChangeLeavesTheServiceVersion()
    {
        auto store = openStore(QStringLiteral("refused-change"));
        QVERIFY(store);
        QVERIFY(store->queueCreate(RecordKind::Client, named(QStringLiteral("Kept"))).ok());
        QCOMPARE(replay(*store).applied, 1);
        const qint64 id = storedNames(*store, RecordKind::Client).firstKey();
        const qint64 revision = store->record(RecordKind::Client, id).value()->revision;
        QVERIFY(store->queueUpdate(RecordKind::Client, id, named(QString(300, QLatin1Char('x')))).ok());
        const QueuedChange never = store->queueCreate(RecordKind::Client, named(QString(300, QLatin1Char('y')))).value();
        QVERIFY(store->queueUpdate(RecordKind::Client, never.recordId, named(QStringLiteral("Still not"))).ok());

        const ChangeQueue::Outcome outcome = replay(*store);
        QCOMPARE(outcome.stop, ChangeQueue::Stop::Drained);
        QCOMPARE(outcome.refused, 3);
        QCOMPARE(store->changes(ChangeState::Refused).value().size(), 3u);
        const QMap<qint64, QString> expected{{id, QStringLiteral("Kept")}};
        QCOMPARE(serviceClientNames(api()), expected);
        QCOMPARE(storedNames(*store, RecordKind::Client), expected);
        QCOMPARE(store->record(RecordKind::Client, id).value()->revision, revision);
    }

    // Another client changed or deleted the record after this one saw it:
    // the service's version stands here, and the user's values wait beside it.
    void conflictKeepsBothVersions_data()
    {
        QTest::addColumn<bool>("deletedElsewhere");
        QTest::newRow("changed elsewhere") << false;
        QTest::newRow("deleted elsewhere") << true;
    }
    void conflictKeepsBothVersions()
    {
        QFETCH(bool, deletedElsewhere);
        auto mine = openStore(QStringLiteral("conflict-mine-%1").arg(deletedElsewhere));
        auto theirs = openStore(QStringLiteral("conflict-theirs-%1").arg(deletedElsewhere));
        QVERIFY(mine && theirs);
        QVERIFY(mine->queueCreate(RecordKind::Client, named(QStringLiteral("Shared"))).ok());
        QCOMPARE(replay(*mine).applied, 1);
        QVERIFY(pull(*theirs));
        const qint64 id = storedNames(*theirs, RecordKind::Client).firstKey();
        if (deletedElsewhere)
            QVERIFY(theirs->queueDelete(RecordKind::Client, id).ok());
        else
            QVERIFY(theirs->queueUpdate(RecordKind::Client, id, named(QStringLiteral("Theirs"))).ok());
        QCOMPARE(replay(*theirs).applied, 1);

        QVERIFY(mine->queueUpdate(RecordKind::Client, id, named(QStringLiteral("Mine"))).ok());
        const ChangeQueue::Outcome outcome = replay(*mine);
        QCOMPARE(outcome.stop, ChangeQueue::Stop::Drained);
        QCOMPARE(outcome.conflicts, 1);
        const auto conflicts = mine->changes(ChangeState::Conflict).value();
        QCOMPARE(conflicts.size(), 1u);
        QCOMPARE(conflicts[0].values.value(QStringLiteral("name")).toString(), QStringLiteral("Mine"));
        QVERIFY(!conflicts[0].reason.isEmpty());
        if (deletedElsewhere) {
            QVERIFY(!conflicts[0].serviceVersion);
            QVERIFY(storedNames(*mine, RecordKind::Client).isEmpty());
        } else {
            QVERIFY(conflicts[0].serviceVersion);
            QCOMPARE(conflicts[0].serviceVersion->value(QStringLiteral("name")).toString(), QStringLiteral("Theirs"));
            QCOMPARE(storedNames(*mine, RecordKind::Client).value(id), QStringLiteral("Theirs"));
        }
        QCOMPARE(serviceClientNames(api()), storedNames(*mine, RecordKind::Client));
        // Letting it go empties the list of set-aside changes.
        QVERIFY(mine->dismiss(conflicts[0].order).ok());
        QCOMPARE(mine->changes().value().size(), 0u);
    }

    // No answer at all ends the replay with nothing lost and a retry
    // scheduled; the next replay that reaches the service sends it all.
    void unreachableServiceStopsAndRetries()
    {
        auto store = openStore(QStringLiteral("unreachable"));
        QVERIFY(store);
        QVERIFY(store->queueCreate(RecordKind::Client, named(QStringLiteral("Later"))).ok());
        QUrl nowhere = m_base;
        nowhere.setPort(1);
        Api away(nowhere);
        ChangeQueue queue(*store, away);
        QSignalSpy replayed(&queue, &ChangeQueue::replayed);
        queue.start();
        QVERIFY(replayed.wait(15000));
        QCOMPARE(replayed.first().first().value<ChangeQueue::Outcome>().stop, ChangeQueue::Stop::Unreachable);
        QVERIFY(queue.retryScheduled());
        QCOMPARE(queue.backoff().failures(), 1);
        QCOMPARE(store->waitingCount().value(), qint64(1));
        QVERIFY(serviceClientNames(api()).isEmpty());
        queue.stop();

        QCOMPARE(replay(*store).applied, 1);
        QCOMPARE(serviceClientNames(api()).values(), QStringList{QStringLiteral("Later")});
    }

    // A session the service no longer accepts judges nothing about the
    // changes: they keep waiting for the next sign-in, none set aside.
    void rejectedSessionKeepsChangesWaiting()
    {
        auto store = openStore(QStringLiteral("session"));
        QVERIFY(store);
        QVERIFY(store->queueCreate(RecordKind::Client, named(QStringLiteral("Kept"))).ok());
        SharedPreference prefs;
        const std::optional<QString> token = QCoro::waitFor(prefs.getToken());
        QVERIFY(QCoro::waitFor(prefs.setToken(QStringLiteral("Bearer not-a-session"))));
        const ChangeQueue::Outcome outcome = replay(*store);
        QVERIFY(QCoro::waitFor(prefs.setToken(token)));
        QCOMPARE(outcome.stop, ChangeQueue::Stop::NoSession);
        QCOMPARE(store->waitingCount().value(), qint64(1));
        QCOMPARE(replay(*store).applied, 1);
    }

    // Two stores of one account, each changing, replaying and pulling in
    // small pages, end up with what the service holds; a reopened store
    // picks up where it was; a feed that cannot catch up is read whole.
    void twoStoresConvergeThroughTheFeed()
    {
        auto first = openStore(QStringLiteral("first"));
        auto second = openStore(QStringLiteral("second"));
        QVERIFY(first && second);
        qint64 firstLocalId = 0;
        for (int i = 0; i < 5; ++i) {
            const auto queued = first->queueCreate(RecordKind::Client, named(QStringLiteral("First %1").arg(i)));
            QVERIFY(queued.ok());
            if (i == 0)
                firstLocalId = queued.value().recordId;
        }
        // A project of the first client, deleted with it further down.
        QJsonObject project = named(QStringLiteral("Site"));
        project.insert(QStringLiteral("client_id"), firstLocalId);
        QVERIFY(first->queueCreate(RecordKind::Project, project).ok());
        QCOMPARE(replay(*first).applied, 6);
        QVERIFY(pull(*second, 2));
        QCOMPARE(storedNames(*second, RecordKind::Client), serviceClientNames(api()));

        const QList<qint64> ids = storedNames(*second, RecordKind::Client).keys();
        const auto projects = second->records(RecordKind::Project).value();
        QCOMPARE(projects.size(), 1u);
        QCOMPARE(projects[0].record.value(QStringLiteral("client_id")).toInteger(), ids[0]);
        QVERIFY(second->queueDelete(RecordKind::Client, ids[0]).ok());
        QVERIFY(second->queueUpdate(RecordKind::Client, ids[1], named(QStringLiteral("Renamed"))).ok());
        QVERIFY(second->queueCreate(RecordKind::Client, named(QStringLiteral("Second"))).ok());
        QCOMPARE(replay(*second).applied, 3);
        QVERIFY(first->queueCreate(RecordKind::Client, named(QStringLiteral("First again"))).ok());
        QCOMPARE(replay(*first).applied, 1);

        first.reset();
        first = openStore(QStringLiteral("first"));
        QVERIFY(first);
        QVERIFY(pull(*first, 2));
        QVERIFY(pull(*second, 2));
        const QMap<qint64, QString> service = serviceClientNames(api());
        QCOMPARE(service.size(), 6);
        QVERIFY(!service.contains(ids[0]));
        QCOMPARE(service.value(ids[1]), QStringLiteral("Renamed"));
        QCOMPARE(storedNames(*first, RecordKind::Client), service);
        QCOMPARE(storedNames(*second, RecordKind::Client), service);
        QCOMPARE(first->feedRevision().value(), second->feedRevision().value());
        // The project went with its client, on the service and in both stores.
        QCOMPARE(QCoro::waitFor(api().getProjects()).value().size(), 0u);
        QCOMPARE(first->records(RecordKind::Project).value().size(), 0u);
        QCOMPARE(second->records(RecordKind::Project).value().size(), 0u);

        // A revision the service never handed out (a restored database):
        // the feed is read from the start once, and a record it does not
        // list goes.
        QJsonObject staleRecord = named(QStringLiteral("Stale"));
        staleRecord.insert(QStringLiteral("id"), 999999);
        const ChangeEntry stale{QStringLiteral("client"), 999999, 1, false, staleRecord};
        QVERIFY(second->applyFeed({stale}, 1000000).ok());
        bool resynced = false;
        QVERIFY(pull(*second, 2, &resynced));
        QVERIFY(resynced);
        QCOMPARE(storedNames(*second, RecordKind::Client), service);
        QCOMPARE(second->feedRevision().value(), first->feedRevision().value());
    }
};

QTEST_GUILESS_MAIN(TestOfflineSync)
#include "tst_e2e_offline.moc"
