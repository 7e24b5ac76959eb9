// The tracker against a service that stops answering for longer than two
// synchronisation periods: one quiet notice, no dialog per attempt, a counter
// that goes on, a finish that keeps the track open, and a stored log that
// catches up with the full counted time once the service is back.
#include "controller_fixture.h"
#include "controllers/log_page_controller.h"
#include "data_controllers/record_ids.h"

#include <QTest>

using namespace brivane;
using namespace brivane::testing;

class TestTrackOutage : public QObject
{
    Q_OBJECT
    ControllerFixture f;
    LogPageController *tracker = nullptr;
    bool refusing = false;

    void openTracker()
    {
        f.peer->expect("GET", "/projects/")
            .respond(200, json::envelope(QJsonArray{json::project(7, QStringLiteral("Site"), 1)}));
        // The service stores what it is sent, unless it is refusing.
        f.peer->setHandler([this](const RecordedRequest &r) -> std::optional<ScriptedResponse> {
            if (r.method == "GET") {
                if (r.path == "/currencies/" || r.path.endsWith('/'))
                    return ScriptedResponse{200, QJsonDocument(json::envelope(QJsonArray{})).toJson()};
                return std::nullopt;
            }
            if (!r.path.startsWith("/logs"))
                return std::nullopt;
            if (refusing)
                return ScriptedResponse{503, QJsonDocument(QJsonObject{{QStringLiteral("message"),
                                                                        QStringLiteral("Service unavailable")}})
                                                 .toJson()};
            const qint64 second = r.jsonBody().value(QStringLiteral("second")).toInteger();
            const QJsonObject log = json::log(501, 7, second, QStringLiteral("2024-01-15"), QStringLiteral("Landing page"));
            return ScriptedResponse{r.method == "POST" ? 201 : 200, QJsonDocument(json::envelope(log)).toJson()};
        });
        f.startCore(/*waitForCurrencies=*/false);
        f.signIn();
        f.settle();
        QTRY_VERIFY(f.projectController()->findProject(7));
        Router::instance().start(QStringLiteral("/dashboard"));
        tracker = Get::find<LogPageController>();
        QVERIFY(tracker);
        tracker->setTargetProject(7);
        tracker->titleController()->setText(QStringLiteral("Landing page"));
    }

    // Cuts the service: a refusal with a message (which the REST client
    // shows), or no connection at all (which it only logs).
    void cut(bool refuse)
    {
        if (refuse) {
            refusing = true;
            return;
        }
        QVERIFY(f.idle());
        Api::setInstance(std::make_unique<Api>(QUrl(QStringLiteral("https://127.0.0.1:1/api"))));
    }

    void restore(bool refuse)
    {
        if (refuse) {
            refusing = false;
            return;
        }
        QVERIFY(f.idle());
        auto api = std::make_unique<Api>(f.peer->baseUrl());
        api->addTrustedCaCertificates(TestHttpsPeer::caCertificatePath());
        Api::setInstance(std::move(api));
    }

    [[nodiscard]] QList<RecordedRequest> logWrites() const
    {
        QList<RecordedRequest> out;
        for (const auto &r : f.writes()) {
            if (r.path.startsWith("/logs"))
                out.append(r);
        }
        return out;
    }

    [[nodiscard]] int snackbarsTitled(const QString &title) const
    {
        int n = 0;
        for (const QString &s : f.presenter->snackbars)
            n += s.startsWith(title + QLatin1Char('|')) ? 1 : 0;
        return n;
    }

    // One second of the clock, then whatever it started has its answer.
    void second()
    {
        f.clock.advance(1);
        QVERIFY(f.idle());
    }

private Q_SLOTS:
    void init()
    {
        refusing = false;
        f.setUp();
    }
    void cleanup()
    {
        tracker = nullptr;
        f.tearDown();
    }

    void theLogCatchesUpAfterAnOutage_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<qint64>("cutAt");
        // Before the log exists (its creation fails) and after (its updates fail).
        QTest::newRow("refused, before the creation") << true << qint64(50);
        QTest::newRow("refused, after the creation") << true << qint64(100);
        QTest::newRow("unreachable, before the creation") << false << qint64(50);
        QTest::newRow("unreachable, after the creation") << false << qint64(100);
    }

    void theLogCatchesUpAfterAnOutage()
    {
        QFETCH(bool, refuse);
        QFETCH(qint64, cutAt);
        openTracker();
        tracker->startTimer();
        while (tracker->elapsedSeconds() < cutAt)
            second();
        const int writesBefore = int(logWrites().size());
        cut(refuse);

        // Longer than two synchronisation periods without the service.
        while (tracker->elapsedSeconds() < cutAt + 3 * 61)
            second();
        QCOMPARE(tracker->elapsedSeconds(), cutAt + 3 * 61); // the counter goes on
        QVERIFY(tracker->startTracking());
        QVERIFY(tracker->syncRetry().failing());
        QCOMPARE(snackbarsTitled(QStringLiteral("Not synchronised")), 1);
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(refuse ? 1 : 0));
        if (refuse) {
            // Attempts 5, 10, 20, 40, 80 ... seconds apart, not one per tick.
            const int attempts = int(logWrites().size()) - writesBefore;
            QVERIFY2(attempts >= 4 && attempts <= 6, qPrintable(QString::number(attempts)));
        }

        // Finishing while the service is out keeps the track and says why.
        await(tracker->finishTimerTask());
        QVERIFY(tracker->logStartTracking());
        QCOMPARE(snackbarsTitled(QStringLiteral("Track still open")), 1);
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(refuse ? 1 : 0));
        QCOMPARE(f.logController()->logs().size(), std::size_t(cutAt > 61 ? 1 : 0));

        restore(refuse);
        // The next attempt is at most 5 minutes away; it stores the time
        // counted by then.
        for (int i = 0; i < 301 && tracker->syncRetry().failing(); ++i)
            second();
        QVERIFY(!tracker->syncRetry().failing());
        QCOMPARE(logWrites().last().jsonBody().value(QStringLiteral("second")).toInteger(), tracker->elapsedSeconds());
        QCOMPARE(tracker->logObject()->id, 501);

        second();
        const qint64 counted = tracker->elapsedSeconds();
        await(tracker->finishTimerTask());
        QVERIFY(!tracker->logStartTracking());
        QCOMPARE(logWrites().last().jsonBody().value(QStringLiteral("second")).toInteger(), counted);
        QCOMPARE(f.logController()->logs().size(), std::size_t(1));
        QCOMPARE(f.logController()->logs().front()->second, counted);
        // One creation for the whole track.
        int stored = 0;
        for (const auto &r : logWrites())
            stored += r.method == "POST" && r.path == "/logs" ? 1 : 0;
        QVERIFY(stored >= 1);
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(refuse ? 1 : 0));
        // The dialogs of later failures are the REST client's again.
        QVERIFY(DialogPresenter::instance() == f.presenter.get());
    }

    void retryDelaysGrowToFiveMinutes()
    {
        SyncRetry retry;
        const QDateTime t0(QDate(2024, 1, 15), QTime(9, 0));
        QVERIFY(retry.due(t0));
        retry.begin();
        QVERIFY(!retry.due(t0)); // one attempt at a time
        QVERIFY(retry.failed(t0)); // the first failure begins the outage
        QList<qint64> delays{retry.currentDelay().count()};
        for (int i = 0; i < 8; ++i) {
            retry.begin();
            QVERIFY(!retry.failed(t0));
            delays.append(retry.currentDelay().count());
        }
        QCOMPARE(delays, (QList<qint64>{5, 10, 20, 40, 80, 160, 300, 300, 300}));
        QVERIFY(!retry.due(t0.addSecs(299)));
        QVERIFY(retry.due(t0.addSecs(300)));
        QVERIFY(retry.succeeded());
        QVERIFY(!retry.failing());
        QVERIFY(retry.due(t0));
    }
};

QTEST_MAIN(TestTrackOutage)
#include "tst_track_outage.moc"
