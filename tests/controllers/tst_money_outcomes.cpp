// What the transaction, suggestion and work-log paths hand back to their
// callers: the edit form's status comes from the page (the screen no longer
// parses the route's id), a form lives as long as its screen, and a vote, a
// suggestion or a log update the service did not take reads as not taken.

#include "controller_fixture.h"
#include "controllers/feature_suggestion_page_controller.h"
#include "controllers/transaction_page_controller.h"
#include "data_controllers/bindings/feature_suggestion_binding.h"
#include "data_controllers/feature_suggestion_controller.h"
#include "records_json.h"

#include <QMetaProperty>
#include <QTest>

#include <memory>

using namespace brivane;
using namespace brivane::testing;

class TestMoneyOutcomes : public QObject
{
    Q_OBJECT
    ControllerFixture f;

    // The transaction page in example mode (two sample transactions,
    // 121212 and 121213), on the list route that registers it.
    TransactionPageController *examplePage()
    {
        f.startCore();
        f.enterExampleMode();
        Router::instance().start(QStringLiteral("/dashboard"));
        Router::instance().push(QStringLiteral("/transaction_list"));
        return Get::find<TransactionPageController>();
    }

    static QString statusOf(const QObject *page)
    {
        const int index = page->metaObject()->indexOfProperty("editStatus");
        if (index < 0)
            return QStringLiteral("<no status>");
        const QMetaProperty property = page->metaObject()->property(index);
        return QString::fromLatin1(property.enumerator().valueToKey(property.read(page).toInt()));
    }

    static QObject *openFormOf(const QObject *page) { return page->property("form").value<QObject *>(); }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    // The edit screen used to parse the route's id and compare it with the
    // page's text key itself; the page now says whether the form holds it.
    void editStatusComesFromTheRouteId_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("name");
        QTest::newRow("listed") << QVariantMap{{QStringLiteral("transaction_id"), QStringLiteral("121212")}}
                                << QStringLiteral("Ready") << QStringLiteral("First Payment");
        QTest::newRow("not listed") << QVariantMap{{QStringLiteral("transaction_id"), QStringLiteral("5")}}
                                    << QStringLiteral("Missing") << QString();
        QTest::newRow("not a number") << QVariantMap{{QStringLiteral("transaction_id"), QStringLiteral("12x")}}
                                      << QStringLiteral("Missing") << QString();
        QTest::newRow("no id") << QVariantMap{} << QStringLiteral("Missing") << QString();
    }
    void editStatusComesFromTheRouteId()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, status);
        QFETCH(QString, name);
        TransactionPageController *page = examplePage();
        QCOMPARE(statusOf(page), QStringLiteral("Loading"));
        QObject screen;
        QVERIFY(QMetaObject::invokeMethod(page, "prepareEditForm", Q_ARG(QObject *, &screen),
                                          Q_ARG(QVariantMap, parameters)));
        QCOMPARE(statusOf(page), status);
        QCOMPARE(page->nameController()->text(), name);
    }

    // A form is its screen's: it goes with it, and the next one starts from
    // nothing the last one was given.
    void aFormGoesWithItsScreen()
    {
        TransactionPageController *page = examplePage();
        auto createScreen = std::make_unique<QObject>();
        QVERIFY(QMetaObject::invokeMethod(page, "prepareCreateForm", Q_ARG(QObject *, createScreen.get())));
        QPointer<QObject> form = openFormOf(page);
        QVERIFY(form);
        page->nameController()->setText(QStringLiteral("Left behind"));
        page->setSelectedStatus(QStringLiteral("Paid"));

        createScreen.reset();
        QTRY_VERIFY(!form);
        QVERIFY(!openFormOf(page));

        QObject editScreen;
        QVERIFY(QMetaObject::invokeMethod(page, "prepareEditForm", Q_ARG(QObject *, &editScreen),
                                          Q_ARG(QVariantMap, (QVariantMap{{QStringLiteral("transaction_id"),
                                                                           QStringLiteral("121213")}}))));
        QVERIFY(openFormOf(page));
        QCOMPARE(page->nameController()->text(), QStringLiteral("Software Outcome"));
        QCOMPARE(page->selectedStatus(), QStringLiteral("Pending"));
        QVERIFY(!page->editFormKey()->hasChanges());
    }

    // A vote or a suggestion the service did not take is not reported as
    // taken to the page that asked.
    void suggestionOutcomesReachThePage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("taken");
        QTest::newRow("taken") << 200 << true;
        QTest::newRow("unavailable") << 503 << false;
        QTest::newRow("refused") << 400 << false;
    }
    void suggestionOutcomesReachThePage()
    {
        QFETCH(int, status);
        QFETCH(bool, taken);
        f.peer->expect("GET", "/feature-suggestion/list/")
            .respond(200, json::envelope(QJsonArray{json::suggestion(1, QStringLiteral("Dark mode"), 2, false)}))
            .times(2);
        f.peer->expect("POST", "/feature-suggestion/vote")
            .respond(status, status == 200 ? QJsonObject{{QStringLiteral("feature_vote_count"), 3}}
                                           : QJsonObject{{QStringLiteral("message"), QStringLiteral("No")}});
        f.peer->expect("POST", "/feature-suggestion/create")
            .respond(status, status == 200 ? QJsonObject{{QStringLiteral("result"), true}}
                                           : QJsonObject{{QStringLiteral("message"), QStringLiteral("No")}});
        f.startCore();
        f.signIn();
        FeatureSuggestionBinding().dependencies();
        FeatureSuggestionPageBinding().dependencies();
        auto *suggestions = Get::find<FeatureSuggestionController>();
        QTRY_VERIFY(!suggestions->isLoading());
        auto *page = Get::find<FeatureSuggestionPageController>();

        QCOMPARE(await(page->voteSuggestionTask(1)), taken);
        page->featureTitleController()->setText(QStringLiteral("Dark mode"));
        page->featureDescriptionController()->setText(QStringLiteral("A darker look at night"));
        QCOMPARE(await(page->suggestFeatureTask()), taken);
        QVERIFY(!page->suggestFormKey()->busy());
    }

    // A suggestion the service answered without storing is no success.
    void anUnstoredSuggestionIsNoSuccess()
    {
        f.peer->expect("GET", "/feature-suggestion/list/").respond(200, json::envelope(QJsonArray{}));
        f.peer->expect("POST", "/feature-suggestion/create").respond(200, QJsonObject{{QStringLiteral("result"), false}});
        f.startCore();
        f.signIn();
        FeatureSuggestionBinding().dependencies();
        auto *suggestions = Get::find<FeatureSuggestionController>();
        QTRY_VERIFY(!suggestions->isLoading());
        const ApiResult<bool> outcome =
            await(suggestions->suggestFeature(QStringLiteral("Dark mode"), QStringLiteral("A darker look at night")));
        QVERIFY(!outcome.ok());
    }

    // A work-log update the service refused reads as refused, and the list
    // keeps the entry it had.
    void aRefusedLogUpdateIsNotStored()
    {
        f.peer->expect("GET", "/logs/").respond(200, json::envelope(QJsonArray{json::log(9, 5, 60)}));
        f.peer->expect("PUT", "/logs/9")
            .respond(500, QJsonObject{{QStringLiteral("message"), QStringLiteral("Try again later")}});
        f.startCore();
        f.signIn();
        QTRY_COMPARE(f.logController()->logs().size(), std::size_t(1));
        auto edited = std::make_shared<LogObject>(*f.logController()->logs().front());
        edited->second = 120;
        const ApiResult<RecordPtr<LogObject>> outcome = await(f.logController()->updateLog(edited));
        QVERIFY(!outcome.ok());
        QCOMPARE(f.logController()->logs().front()->second, 60);
    }
};

QTEST_MAIN(TestMoneyOutcomes)
#include "tst_money_outcomes.moc"
