#pragma once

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
#include "fake_tracker_clock.h"
#include "helpers/preference_store.h"
#include "helpers/shared_preference.h"
#include "records_json.h"
#include "recording_presenter.h"
#include "router/router.h"
#include "services/api.h"
#include "state/controller_registry.h"
#include "test_https_peer.h"
#include "translations.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QTest>

#include <memory>

namespace brivane::testing {

template <typename T>
T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

inline void await(QCoro::Task<void> &&task)
{
    QCoro::waitFor(std::move(task));
}

// A fresh machine for every test: fake platform stores, a dialog recorder,
// the hand-moved tracker clock, an empty route stack and registry, and the
// process-wide Api pointed at a scripted HTTPS peer (certificate checks on).
// List reads the test did not script answer with an empty list; currencies
// answer with "$" (id 1) and "€" (id 2).
struct ControllerFixture {
    FakePlatform platform;
    std::unique_ptr<RecordingPresenter> presenter;
    std::unique_ptr<TestHttpsPeer> peer;
    FakeTrackerClock clock;
    SharedPreference prefs;
    QJsonArray currencies{json::currency(1, QStringLiteral("USD"), QStringLiteral("$")),
                          json::currency(2, QStringLiteral("EUR"), QStringLiteral("€"))};

    void setUp()
    {
        Router::instance().clear();
        ControllerRegistry::instance().reset();
        platform = FakePlatform{};
        platform.install();
        PreferenceStore::instance().resetForTests();
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        presenter.reset();
        presenter = std::make_unique<RecordingPresenter>();
        peer = std::make_unique<TestHttpsPeer>();
        auto api = std::make_unique<Api>(peer->baseUrl());
        api->addTrustedCaCertificates(TestHttpsPeer::caCertificatePath());
        Api::setInstance(std::move(api));
        peer->setHandler([this](const RecordedRequest &r) -> std::optional<ScriptedResponse> {
            if (r.method != "GET")
                return std::nullopt;
            if (r.path == "/currencies/")
                return ScriptedResponse{200, QJsonDocument(json::envelope(currencies)).toJson()};
            if (r.path.endsWith('/'))
                return ScriptedResponse{200, QJsonDocument(json::envelope(QJsonArray{})).toJson()};
            return std::nullopt;
        });
        clock = FakeTrackerClock{};
        TrackerClock::setInstance(&clock);
    }

    void tearDown()
    {
        settle();
        Router::instance().clear();
        ControllerRegistry::instance().reset();
        TrackerClock::setInstance(nullptr);
        Api::setInstance(nullptr);
        peer.reset();
        presenter.reset();
    }

    // Lets the requests still under way (loads a test started but did not
    // wait for) finish, so no coroutine is left waiting on a deleted Api.
    void settle() { idle(); }

    // Waits until no operation of the REST client is under way. Right after
    // an action, a request it started is under way already (it counts from
    // before the token is read), so "nothing was sent" can be checked after
    // this without waiting for a time that might be too short.
    bool idle() const
    {
        return QTest::qWaitFor([] { return Api::instance().requestsUnderway() == 0; }, 5000);
    }

    // The start-up registrations of the data controllers, in their order
    // (the configuration controller is left out: its update check would
    // open dialogs of its own). Waits for the currency list.
    void startCore(bool waitForCurrencies = true)
    {
        AuthBinding().dependencies();
        CurrencyBinding().dependencies();
        ProjectBinding().dependencies();
        TranasactionBinding().dependencies();
        ClientBinding().dependencies();
        LogBinding().dependencies();
        if (waitForCurrencies)
            QTest::qWaitFor([this] { return !currencyController()->currencies().empty(); }, 5000);
    }

    // A stored session and a signed-in user: the data controllers load.
    void signIn()
    {
        await(prefs.setToken(QStringLiteral("Bearer t0k3n")));
        auto user = std::make_shared<UserObject>();
        user->id = 7;
        user->email = QStringLiteral("ada@example.com");
        auth()->setUser(user);
        // Every data controller reads its list at a sign-in.
        for (const QByteArray path : {QByteArray("/clients/"), QByteArray("/projects/"), QByteArray("/transactions/"),
                                      QByteArray("/logs/")})
            waitForRequest("GET", path);
    }

    void enterExampleMode() { auth()->exampleModeToggle(); }

    [[nodiscard]] static CoreAuthController *auth() { return Get::find<CoreAuthController>(); }
    [[nodiscard]] static ClientController *clientController() { return Get::find<ClientController>(); }
    [[nodiscard]] static ProjectController *projectController() { return Get::find<ProjectController>(); }
    [[nodiscard]] static TransactionController *transactionController() { return Get::find<TransactionController>(); }
    [[nodiscard]] static LogController *logController() { return Get::find<LogController>(); }
    [[nodiscard]] static CurrencyController *currencyController() { return Get::find<CurrencyController>(); }

    // Requests with this method and path, in arrival order.
    [[nodiscard]] QList<RecordedRequest> requests(const QByteArray &method, const QByteArray &path) const
    {
        QList<RecordedRequest> out;
        for (const auto &r : peer->requests()) {
            if (r.method == method && r.path == path)
                out.append(r);
        }
        return out;
    }

    // Requests other than the reads of lists (what a test usually checks).
    [[nodiscard]] QList<RecordedRequest> writes() const
    {
        QList<RecordedRequest> out;
        for (const auto &r : peer->requests()) {
            if (r.method != "GET")
                out.append(r);
        }
        return out;
    }

    bool waitForRequest(const QByteArray &method, const QByteArray &path, int count = 1)
    {
        return QTest::qWaitFor([&] { return requests(method, path).size() >= count; }, 5000);
    }
};

} // namespace brivane::testing
