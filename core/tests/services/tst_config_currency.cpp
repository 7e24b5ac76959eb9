// Remote configuration with the update prompts, and the currency list, over
// the real REST client and a scripted HTTPS peer.

#include "data_controllers/bindings/config_bindings.h"
#include "data_controllers/bindings/currency_binding.h"
#include "helpers/tools_helper.h"
#include "service_fixture.h"
#include "translations.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;
using namespace std::chrono_literals;

namespace {
// Builds one configuration entry in the service's form. The value is a QJsonValue so that a test
// can send a number where a string is expected.
QJsonObject entry(const char *key, const QJsonValue &value)
{
    return QJsonObject{{"key", key}, {"value", value}};
}

// Lists the dialogs in the order shown, by analytics name, which tells the blocking prompt from
// the other one without depending on translated text.
QStringList dialogNames(const RecordingPresenter &presenter)
{
    QStringList names;
    for (const auto &dialog : presenter.dialogs)
        names.append(dialog->analyticsName);
    return names;
}
} // namespace

// Most tests here follow one path: the configuration arrives, the build number is read after a
// delay, and the version rule then decides on a prompt.
class TestConfigCurrency : public QObject
{
    Q_OBJECT
    ServiceFixture f;

    QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }

    // Start-up with the given entries and build number; waits until the
    // build number has been read (or would have been).
    std::unique_ptr<ConfigController> startWith(const QJsonArray &entries, const QString &build)
    {
        // The build number has to be in place before initialise(), because the controller reads it
        // from the platform once the delay has passed.
        f.platform.package->build = build;
        f.peer->expect("GET", "/configs").respond(200, QJsonObject{{"data", entries}});
        auto config = std::make_unique<ConfigController>(10ms);
        await(config->initialise());
        // The result is ignored on purpose: a build such as "dev" may give no number, and the wait
        // then ends after 500 ms. The events processed next let work that is still queued run
        // before the caller looks at the dialogs.
        QTest::qWaitFor([&] { return config->appCurrentBuildNumber().has_value(); }, 500);
        QCoreApplication::processEvents();
        return config;
    }

private Q_SLOTS:
    // One language for all tests of the class; the expected texts are looked up in it through t().
    void initTestCase() { QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en")))); }
    void init() { f.setUp(); }
    void cleanup()
    {
        // Controllers registered by the bindings would otherwise outlive the test, and the next
        // one could find an instance already loaded. They are dropped before the fixture they work
        // on.
        ControllerRegistry::instance().reset();
        f.tearDown();
    }

    void versionRule_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QJsonValue>("minimum"); // undefined: no entry
        QTest::addColumn<QJsonValue>("current");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<bool>("hard");
        QTest::addColumn<bool>("soft");
        const QJsonValue none(QJsonValue::Undefined);
        const QStringList blocking{QStringLiteral("Hard Update App")};
        const QStringList dismissable{QStringLiteral("Update App")};
        // 41 is below the current version 45 as well, but the minimum takes precedence: one
        // blocking prompt, and needUpdate() stays false.
        QTest::newRow("41 < minimum 42") << "41" << QJsonValue("42") << QJsonValue("45") << blocking << true << false;
        // The comparisons are strict. 42 is not below the minimum 42, so nothing blocks, but it is
        // below 43, so the milder prompt appears.
        QTest::newRow("42 = minimum, < current 43") << "42" << QJsonValue("42") << QJsonValue("43") << dismissable
                                                    << false << true;
        QTest::newRow("43 = current") << "43" << none << QJsonValue("43") << QStringList() << false << false;
        QTest::newRow("no minimum, 40 < current 50") << "40" << none << QJsonValue("50") << dismissable << false
                                                     << true;
        QTest::newRow("newer than both") << "50" << QJsonValue("42") << QJsonValue("45") << QStringList() << false
                                         << false;
        // An unreadable minimum silences the whole rule: 41 is below 45, yet the milder prompt
        // does not appear either.
        QTest::newRow("minimum not a number") << "41" << QJsonValue("forty-two") << QJsonValue("45") << QStringList()
                                              << false << false;
        // A minimum sent as the number 42 is treated like an unreadable one. Accepting numbers
        // would turn this row into a blocking prompt.
        QTest::newRow("minimum sent as a JSON number") << "41" << QJsonValue(42) << QJsonValue("45") << QStringList()
                                                       << false << false;
        QTest::newRow("build number unreadable") << "dev" << QJsonValue("42") << QJsonValue("45") << QStringList()
                                                 << false << false;
    }

    void versionRule()
    {
        QFETCH(QString, build);
        QFETCH(QJsonValue, minimum);
        QFETCH(QJsonValue, current);
        QFETCH(QStringList, dialogs);
        QFETCH(bool, hard);
        QFETCH(bool, soft);
        // An unrelated entry comes first, so the rule has to choose by key and not by position.
        QJsonArray entries{entry("support_email", "help@example.com")};
        // An undefined value must leave out the whole entry. Passed to entry(), it would produce
        // an object with a key and no value, which is a different case.
        if (!minimum.isUndefined())
            entries.append(entry("minimum_application_version", minimum));
        if (!current.isUndefined())
            entries.append(entry("current_application_version", current));
        const auto config = startWith(entries, build);
        QCOMPARE(dialogNames(*f.presenter), dialogs);
        QCOMPARE(config->needHardUpdate(), hard);
        QCOMPARE(config->needUpdate(), soft);
        // The controller keeps the entries that play no part in the rule too: with both versions
        // present there are 3.
        QCOMPARE(config->configs().size(), std::size_t(entries.size()));
    }

    void firstVersionEntryOfEachKindCounts()
    {
        // The order decides here: 42 is below the first value, 45, and gives a prompt; had the
        // second value, 40, replaced it, there would be none.
        const auto config = startWith(QJsonArray{entry("current_application_version", "45"),
                                                 entry("current_application_version", "40")},
                                      QStringLiteral("42"));
        QCOMPARE(dialogNames(*f.presenter), QStringList{QStringLiteral("Update App")});
    }

    void failedConfigurationShowsNoPrompt()
    {
        f.platform.package->build = QStringLiteral("1");
        f.peer->expect("GET", "/configs").respond(500, QJsonObject{{"message", "Maintenance"}});
        ConfigController config(10ms);
        await(config.initialise());
        // The build number is read even though the configuration failed. A build as low as 1 then
        // shows that the missing prompt comes from the missing entries, not from the number.
        QTRY_COMPARE(config.appCurrentBuildNumber(), std::optional<qint64>(1));
        QCOMPARE(f.dialogTexts(), QStringList{QStringLiteral("Maintenance")}); // the REST client's
        QVERIFY(!config.needUpdate());
        QVERIFY(!config.needHardUpdate());
    }

    void blockingDialogCannotBeLeft()
    {
        // The returned controller is not kept, so it is destroyed at the end of this statement.
        // The dialog's confirm action has to work without it.
        startWith(QJsonArray{entry("minimum_application_version", "42")}, QStringLiteral("41"));
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        const auto dialog = f.presenter->dialogs.front();
        QCOMPARE(dialog->title, QStringLiteral("\u26A0\uFE0F ") + t("needUpdate"));
        QCOMPARE(dialog->contentText, t("youMustUpgrade"));
        QCOMPARE(dialog->confirmText, t("update"));
        QVERIFY(!dialog->dismissable);
        QVERIFY(!dialog->hasCancel());
        dialog->pressConfirm();
        // Confirming opens the download page and leaves the dialog open, so a user who returns
        // without updating still faces it.
        QTRY_COMPARE(f.platform.urls->launched, QList<QUrl>{QUrl(Tools::downloadPageUrl)});
        QCOMPARE(f.presenter->closed, 0); // still blocking
    }

    void dismissableDialogClosesOnLater()
    {
        startWith(QJsonArray{entry("current_application_version", "43")}, QStringLiteral("42"));
        QCOMPARE(f.presenter->dialogs.size(), std::size_t(1));
        const auto dialog = f.presenter->dialogs.front();
        QCOMPARE(dialog->title, t("updateTheApp") + QStringLiteral(" \U0001F973"));
        QCOMPARE(dialog->contentText, t("updateNewVersion"));
        QCOMPARE(dialog->cancelButtonText, t("later"));
        // Despite the milder prompt, it cannot be clicked away: confirm opens the page without
        // closing it, and the cancel button, labelled "later", is what closes it.
        QVERIFY(!dialog->dismissable);
        dialog->pressConfirm();
        QTRY_COMPARE(f.platform.urls->launched.size(), 1);
        QCOMPARE(f.presenter->closed, 0);
        dialog->pressCancel();
        QCOMPARE(f.presenter->closed, 1);
    }

    // The build number (and so the rule) waits for the delay, counted from
    // the arrival of the configuration: nothing before the delay has run
    // out, the rule when it does. The delay is 5 seconds; the test shortens it.
    void buildNumberIsReadAfterTheDelay()
    {
        f.platform.package->build = QStringLiteral("41");
        f.peer->expect("GET", "/configs")
            .respond(200, QJsonObject{{"data", QJsonArray{entry("minimum_application_version", "42")}}});
        ConfigController config;
        QCOMPARE(ConfigController::defaultBuildNumberDelay, 5000ms);
        QCOMPARE(config.buildNumberDelay(), 5000ms);
        // Set before initialise(), because the countdown starts when the configuration arrives.
        config.setBuildNumberDelay(300ms);
        QSignalSpy read(&config, &ConfigController::appCurrentBuildNumberChanged);
        await(config.initialise());
        // The clock starts slightly after the controller's own countdown, so the measured time may
        // fall a little short of 300 ms; the check below accepts 290.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(config.isBuildNumberScheduled());
        QCOMPARE(config.appCurrentBuildNumber(), std::optional<qint64>());
        QVERIFY(f.presenter->dialogs.empty());
        // The 5000 ms are an upper limit; the wait ends with the signal. The prompt is checked
        // right after it without polling, so the rule must have run by then.
        QVERIFY(read.wait(5000));
        QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(config.appCurrentBuildNumber(), std::optional<qint64>(41));
        QCOMPARE(dialogNames(*f.presenter), QStringList{QStringLiteral("Hard Update App")});
    }

    void registeredConfigControllerStartsItself()
    {
        f.platform.package->build = QStringLiteral("40");
        f.peer->expect("GET", "/configs").respond(200, QJsonObject{{"data", QJsonArray{}}});
        ConfigBindings().dependencies();
        // No test code calls initialise() here, so the request that arrives comes from the
        // controller's own start after registration.
        auto *config = Get::find<ConfigController>();
        QVERIFY(config);
        QTRY_COMPARE(f.peer->requests().size(), 1);
        // An empty list of entries is still a valid configuration and starts the countdown like
        // any other.
        QTRY_VERIFY(config->isBuildNumberScheduled());
    }

    void currencyListLoadsOnceWithoutSession()
    {
        f.signIn(); // a stored session must not be sent with a public request
        const QJsonArray currencies{
            QJsonObject{{"id", 1}, {"name", "US Dollar"}, {"code", "USD"}, {"symbols", "$"}},
            QJsonObject{{"id", 2}, {"name", "Euro"}, {"code", "EUR"}, {"symbols", "€"}},
            QJsonObject{{"id", 3}, {"name", "Turkish Lira"}, {"code", "TRY"}, {"symbols", "₺"}},
        };
        f.peer->expect("GET", "/currencies/").respond(200, QJsonObject{{"data", currencies}});
        CurrencyBinding().dependencies();
        auto *controller = Get::find<CurrencyController>();
        QVERIFY(controller);
        // The load needs the event loop, which does not run between finding the controller and
        // this line, so the spy sees the change. Three currencies give one signal, not three.
        QSignalSpy changed(controller, &CurrencyController::currenciesChanged);
        QTRY_COMPARE(controller->currencies().size(), std::size_t(3));
        // The symbols keep the order of the service's list.
        QCOMPARE(controller->getCurrencySymbols(),
                 (QStringList{QStringLiteral("$"), QStringLiteral("€"), QStringLiteral("₺")}));
        QCOMPARE(controller->currencies().front()->code, std::optional<QString>(QStringLiteral("USD")));
        QCOMPARE(changed.count(), 1);
        // Registering again keeps the loaded instance: no second request.
        CurrencyBinding().dependencies();
        QCOMPARE(Get::find<CurrencyController>(), controller);
        QCOMPARE(f.peer->requests().size(), 1);
        QVERIFY(!f.peer->requests().front().hasHeader("Authorization"));
    }

    void failedCurrencyRequestLeavesTheListEmpty()
    {
        // The status is 200 but the body is HTML, so the list has to stay empty because of the
        // content, not the status.
        f.peer->expect("GET", "/currencies/").respond(200, "<html>", "text/html");
        // Built directly and not through the binding, so the test calls load() itself and can
        // await its end.
        CurrencyController controller;
        await(controller.load());
        QVERIFY(controller.currencies().empty());
        QVERIFY(controller.getCurrencySymbols().isEmpty());
    }
};

// No window system is needed: prompts are recorded by the fixture's presenter and addresses by its
// platform.
QTEST_GUILESS_MAIN(TestConfigCurrency)
#include "tst_config_currency.moc"
