// The transaction forms through the real window (example mode): each form
// is an object of its own that opens with its screen and goes with it, and
// the edit screen shows its form once the page says the transaction is in it.

#include "app_harness.h"
#include "controllers/transaction_page_controller.h"
#include "fake_tracker_clock.h"
#include "records_json.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>

using namespace brivane;
using namespace brivane::testing;

class TestTransactionFormScreens : public QObject
{
    Q_OBJECT
    AppHarness app;
    FakeTrackerClock clock;

    Router &router() { return Router::instance(); }
    static QObject *openForm() { return Get::find<TransactionPageController>()->property("form").value<QObject *>(); }
    QString fieldText(const char *field) const
    {
        QQuickItem *box = app.onScreen(QLatin1String(field));
        QQuickItem *input = box ? app.find(QStringLiteral("textField"), box) : nullptr;
        return input ? input->property("text").toString() : QStringLiteral("<no %1>").arg(QLatin1String(field));
    }

    void startInExampleMode()
    {
        app.reset({{"seen", false}});
        app.answer("GET", "/currencies/", 200,
                   json::envelope(QJsonArray{json::currency(1, QStringLiteral("USD"), QStringLiteral("$"))}));
        QVERIFY(app.startWindow());
        QTRY_COMPARE(app.screenName(), QStringLiteral("authScreen"));
        QVERIFY(app.clickNamed("exampleModeButton"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
    }

private Q_SLOTS:
    void init()
    {
        clock = FakeTrackerClock{};
        TrackerClock::setInstance(&clock);
    }
    void cleanup()
    {
        app.tearDown();
        TrackerClock::setInstance(nullptr);
    }

    // The edit form used to be the page's for as long as the page lived,
    // and the screen decided from the route's text whether it was loaded.
    void eachFormLivesWithItsScreen()
    {
        startInExampleMode();
        router().push(QStringLiteral("/transaction_list"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        router().push(QStringLiteral("/edit_transaction"), {{QStringLiteral("transaction_id"), QStringLiteral("121213")}});
        QTRY_VERIFY(app.onScreen("editTransactionForm"));
        QPointer<QObject> editForm = openForm();
        QVERIFY(editForm);
        QCOMPARE(Get::find<TransactionPageController>()->editStatus(), TransactionPageController::EditStatus::Ready);
        QCOMPARE(fieldText("titleField"), QStringLiteral("Software Outcome"));
        QVERIFY(app.settle());
        QVERIFY(app.type("titleField", "Changed but left"));

        QTest::keyClick(app.view.get(), Qt::Key_Escape); // asks: the edit has changes
        QTRY_VERIFY(AppHarness::findItem(app.view->rootObject(), QStringLiteral("dialogConfirm"), true));
        QVERIFY(app.click(app.find("dialogConfirm")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QTRY_VERIFY(!editForm);
        QVERIFY(!openForm());

        QTest::keyClick(app.view.get(), Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(app.screenName(), QStringLiteral("createTransactionScreen"));
        QPointer<QObject> createForm = openForm();
        QVERIFY(createForm);
        QCOMPARE(fieldText("titleField"), QString());
        router().back();
        QTRY_COMPARE(app.screenName(), QStringLiteral("transactionListScreen"));
        QTRY_VERIFY(!createForm);

        // A transaction that is not listed keeps the spinner, not a form.
        router().push(QStringLiteral("/edit_transaction"), {{QStringLiteral("transaction_id"), QStringLiteral("4")}});
        QTRY_COMPARE(app.screenName(), QStringLiteral("editTransactionScreen"));
        QCOMPARE(Get::find<TransactionPageController>()->editStatus(), TransactionPageController::EditStatus::Missing);
        QVERIFY(app.onScreen("editTransactionProgress"));
        QVERIFY(!app.onScreen("editTransactionForm"));
    }
};

QTEST_MAIN(TestTransactionFormScreens)
#include "tst_transaction_form_screens.moc"
