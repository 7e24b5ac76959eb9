// Where the account's changes stand, shown in a real offscreen window
// against the scripted service: the app bar's quiet indicator in each of its
// states and both languages, what a click on it does, and the list of
// set-aside changes with the user's values beside the service's, the
// confirmation before a change is let go and the empty list after it.

#include "app_harness.h"
#include "keyboard_steps.h"
#include "controllers/parts/pending_change_view.h"
#include "controllers/sync_indicator_controller.h"
#include "data_controllers/currency_controller.h"
#include "settings_test_support.h"
#include "sync_fixture.h"

#include <QAccessible>
#include <QJsonArray>

#include <functional>
#include <QTemporaryDir>

using namespace brivane;
using namespace brivane::testing;

class TestSyncScreens : public QObject
{
    Q_OBJECT
    AppHarness app;
    // The data folder the account's store is made in.
    QTemporaryDir m_data;

    static QString t(const char *key) { return allTranslations().text(QLatin1String(key)); }

    QString indicatorText() const { return textOf(app.onScreen(QStringLiteral("syncIndicatorText"))); }
    SyncIndicatorController *indicator() const { return Get::find<SyncIndicatorController>(); }
    SyncStatus *status() const { return sync::records()->status(); }

    bool startOnClients(const QString &language = QStringLiteral("en"))
    {
        if (!startSignedIn(app, QStringLiteral("/client_list"), [this] {
                app.platform.paths->tempDir = m_data.path();
                const QJsonObject dollar{{"id", 1}, {"name", "US Dollar"}, {"code", "USD"}, {"symbols", "$"}};
                app.answer("GET", "/currencies/", 200, QJsonObject{{"data", QJsonArray{dollar}}});
            }))
            return false;
        if (language != QLatin1String("en") && !QCoro::waitFor(allTranslations().setNewLanguage(language)))
            return false;
        // The currencies read first, so the set-aside cards name theirs from the start.
        if (!QTest::qWaitFor([] { return !Get::find<CurrencyController>()->currencies().empty(); }, 10000))
            return false;
        const bool shown = QTest::qWaitFor([this] { return sync::store() && app.onScreen(QStringLiteral("syncIndicator"))
                                                && app.onScreen(QStringLiteral("syncIndicator"))->isVisible(); },
                               10000);
        if (!shown)
            qWarning() << "store" << bool(sync::store()) << "indicator" << app.onScreen(QStringLiteral("syncIndicator"))
                       << "shown" << (indicator() ? indicator()->shown() : false);
        return shown && app.settle();
    }

    // The cells of a card found again at each call: the list makes its cards
    // again when the names it shows arrive.
    QStringList column(const QString &cardName, const QString &cell) const
    {
        return column(app.onScreen(cardName), cell);
    }

    QStringList column(QQuickItem *card, const QString &cell) const
    {
        QStringList out;
        for (QQuickItem *item : AppHarness::findAll(card, cell))
            out << textOf(item);
        return out;
    }

private Q_SLOTS:
    void cleanup()
    {
        settleNetwork(app);
        app.tearDown();
    }

    // Each state in words, in both languages; "not connected" tells the
    // time in the language's own form.
    void theIndicatorSaysWhereTheChangesStand_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("en all saved") << "en" << 0 << true << false << "saved" << "All saved";
        QTest::newRow("en one waiting") << "en" << 1 << true << false << "waiting" << "1 change waiting";
        QTest::newRow("en three waiting") << "en" << 3 << true << false << "waiting" << "3 changes waiting";
        QTest::newRow("en away") << "en" << 0 << false << false << "offline" << "Not connected since 2:05\u202FPM";
        QTest::newRow("en away, one waiting")
            << "en" << 1 << false << false << "offline" << "Not connected since 2:05\u202FPM\u00A0· 1\u00A0change waiting";
        QTest::newRow("en away, two waiting")
            << "en" << 2 << false << false << "offline" << "Not connected since 2:05\u202FPM\u00A0· 2\u00A0changes waiting";
        QTest::newRow("en decisions") << "en" << 0 << true << true << "decision" << "2 changes need your decision";
        QTest::newRow("tr all saved") << "tr" << 0 << true << false << "saved" << "Her şey kaydedildi";
        QTest::newRow("tr three waiting") << "tr" << 3 << true << false << "waiting" << "3 değişiklik bekliyor";
        QTest::newRow("tr away, one waiting")
            << "tr" << 1 << false << false << "offline" << "14:05 saatinden beri bağlantı yok\u00A0· 1\u00A0değişiklik bekliyor";
        QTest::newRow("tr decisions") << "tr" << 0 << false << true << "decision" << "2 değişiklik kararınızı bekliyor";
    }

    void theIndicatorSaysWhereTheChangesStand()
    {
        QFETCH(QString, language);
        QFETCH(int, waiting);
        QFETCH(bool, reachable);
        QFETCH(bool, setAside);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QVERIFY(startOnClients(language));
        QCOMPARE(indicatorText(), t("syncAllSaved"));
        if (waiting > 0)
            QVERIFY(sync::queueWaitingClients(waiting));
        if (setAside)
            QVERIFY(sync::setAsideSamples());
        if (!reachable)
            status()->setReachable(false, QDateTime(QDate::currentDate(), QTime(14, 5)));
        QTRY_COMPARE(indicatorText(), text);
        QCOMPARE(indicator()->kind(), kind);
        // A reader hears the same words on the control, and what a click does.
        QQuickItem *area = app.onScreen(QStringLiteral("syncIndicatorArea"));
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(area);
        QVERIFY(control);
        QCOMPARE(control->text(QAccessible::Name), text);
        QCOMPARE(control->text(QAccessible::Description), indicator()->toolTip());
        QVERIFY(!indicator()->toolTip().isEmpty());
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            app.view->resize(size);
            QVERIFY(app.settle());
            app.screenshot(QStringLiteral("sync-%1-%2-%3").arg(language, kind).arg(size.width()));
        }
    }

    // The status line is renamed when the state turns, not at every count.
    void aReaderIsToldWhenTheStateTurns()
    {
        QVERIFY(startOnClients());
        QQuickItem *line = app.onScreen(QStringLiteral("syncIndicator"));
        auto name = [line] { return QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name); };
        QCOMPARE(name(), t("syncAllSaved"));
        QVERIFY(sync::queueWaitingClients(1));
        QTRY_COMPARE(name(), QStringLiteral("1 change waiting"));
        QVERIFY(sync::queueWaitingClients(1));
        QTRY_COMPARE(indicatorText(), QStringLiteral("2 changes waiting"));
        QCOMPARE(name(), QStringLiteral("1 change waiting"));
        status()->setReachable(false);
        QTRY_VERIFY(name().startsWith(QStringLiteral("Not connected since")));
        // A new language renames it at once.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("tr"))));
        QTRY_VERIFY(name().endsWith(QStringLiteral("2\u00A0değişiklik bekliyor")));
    }

    // Shown only to a signed-in account: not in example mode.
    void exampleModeHasNoIndicator()
    {
        app.reset({{"seen", true}});
        QVERIFY(app.startWindow());
        Get::find<CoreAuthController>()->exampleModeToggle();
        QTRY_COMPARE(app.screenName(), QStringLiteral("dashboardScreen"));
        QVERIFY(app.settle());
        QQuickItem *shownOne = AppHarness::findItem(app.view->contentItem(), QStringLiteral("syncIndicator"), true);
        QVERIFY(!shownOne);
        QVERIFY(!indicator() || !indicator()->shown());
    }

    // A click with nothing set aside sends what waits now; the service's
    // answer brings the line back to "all saved".
    void aClickSendsWhatWaits()
    {
        QVERIFY(startOnClients());
        app.answer("POST", "/clients", 200, QJsonObject{{"data", QJsonObject{{"id", 90}, {"name", "Waiting 1"}}}});
        QVERIFY(sync::queueWaitingClients(1));
        QTRY_COMPARE(indicatorText(), QStringLiteral("1 change waiting"));
        QVERIFY(requestsTo(app, "POST", "/clients").isEmpty());
        QVERIFY(app.clickNamed(QStringLiteral("syncIndicatorArea")));
        QTRY_COMPARE(requestsTo(app, "POST", "/clients").size(), 1);
        QTRY_COMPARE(indicatorText(), t("syncAllSaved"));
        QCOMPARE(app.screenName(), QStringLiteral("clientListScreen"));
    }

    // With changes set aside the click opens their list, and the side menu
    // has an entry for it only then.
    void setAsideChangesAreListedWithBothVersions()
    {
        QVERIFY(startOnClients());
        QVERIFY(!app.find(QStringLiteral("navigationPendingChanges"))->isVisible());
        QVERIFY(sync::setAsideSamples());
        QTRY_COMPARE(indicatorText(), QStringLiteral("2 changes need your decision"));
        QTRY_VERIFY(app.find(QStringLiteral("navigationPendingChanges"))->isVisible());
        QVERIFY(app.clickNamed(QStringLiteral("syncIndicatorArea")));
        QTRY_COMPARE(app.screenName(), QStringLiteral("pendingChangesScreen"));
        QVERIFY(app.settle());
        // The refusal: money with its currency (once the currencies are
        // read), the date in the language's form.
        QTRY_COMPARE(column(QStringLiteral("pendingCard1"), QStringLiteral("pendingMineValue")),
                     (QStringList{"Laptop", "$1,500.50", "Outcome", "Paid", "May 10, 2024"}));
        QVERIFY(app.settle());

        QQuickItem *conflict = app.onScreen(QStringLiteral("pendingCard0"));
        QQuickItem *refused = app.onScreen(QStringLiteral("pendingCard1"));
        QVERIFY(conflict && refused);
        QCOMPARE(textOf(app.find(QStringLiteral("pendingTitle"), conflict)), QStringLiteral("Grace Hopper"));
        QCOMPARE(textOf(app.find(QStringLiteral("pendingReason"), conflict)), t("changedElsewhere"));
        QCOMPARE(column(conflict, QStringLiteral("pendingMineValue")),
                 (QStringList{"Grace Hopper", "grace@example.org", "555 0101"}));
        QCOMPARE(column(conflict, QStringLiteral("pendingTheirsValue")),
                 (QStringList{"Grace B. Hopper", "grace@example.org", "555 0199"}));
        // The differing rows, and only they, are marked.
        QStringList marked;
        std::function<void(QQuickItem *)> collectMarked = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName().startsWith(QLatin1String("pendingField_")) && child->property("differs").toBool())
                    marked << child->objectName();
                collectMarked(child);
            }
        };
        collectMarked(conflict);
        marked.sort();
        QCOMPARE(marked, (QStringList{"pendingField_name.name", "pendingField_phone.phone"}));
        QVERIFY(app.find(QStringLiteral("reapplyButton"), conflict)->isVisible());

        // The refusal: the service's words, and no way to send it unchanged.
        QCOMPARE(textOf(app.find(QStringLiteral("pendingReason"), refused)),
                 QStringLiteral("The service refused it: The project does not exist."));
        QVERIFY(!app.find(QStringLiteral("reapplyButton"), refused)->isVisible());
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            app.view->resize(size);
            QVERIFY(app.settle());
            app.screenshot(QStringLiteral("pending-en-%1").arg(size.width()));
        }
    }

    // Letting a change go asks first, naming what is lost; keeping it
    // changes nothing; the last one gone leaves the empty list's words.
    void discardingAsksAndEmptiesTheList()
    {
        QVERIFY(startOnClients());
        QVERIFY(sync::setAsideSamples());
        Router::instance().push(QStringLiteral("/pending-changes"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("pendingChangesScreen"));
        QVERIFY(app.settle());

        QVERIFY(app.click(app.find(QStringLiteral("dismissButton"), app.onScreen(QStringLiteral("pendingCard0")))));
        QTRY_VERIFY(inTopDialog(app, QStringLiteral("dialogTitle")));
        QCOMPARE(textOf(inTopDialog(app, QStringLiteral("dialogTitle"))), t("pendingDismissTitle"));
        const QString body = textOf(inTopDialog(app, QStringLiteral("dialogMessage")));
        // Named, with the values that would go (the e-mail is the service's too).
        QVERIFY2(body.contains(QStringLiteral("“Grace Hopper”")) && body.contains(QLatin1String("555 0101"))
                     && !body.contains(QLatin1String("grace@example.org")),
                 qPrintable(body));
        app.screenshot(QStringLiteral("pending-discard-en"));
        QVERIFY(app.click(inTopDialog(app, QStringLiteral("dialogCancel"))));
        QTRY_VERIFY(!inTopDialog(app, QStringLiteral("dialogTitle")));
        QCOMPARE(sync::records()->setAsideChanges().value().size(), std::size_t(2));

        for (int left = 2; left > 0; --left) {
            QVERIFY(app.click(app.find(QStringLiteral("dismissButton"), app.onScreen(QStringLiteral("pendingCard0")))));
            QTRY_VERIFY(inTopDialog(app, QStringLiteral("dialogTitle")));
            QCOMPARE(textOf(inTopDialog(app, QStringLiteral("dialogConfirm"))), t("pendingDismissConfirm"));
            QVERIFY(app.click(inTopDialog(app, QStringLiteral("dialogConfirm"))));
            QTRY_COMPARE(sync::records()->setAsideChanges().value().size(), std::size_t(left - 1));
        }
        QTRY_VERIFY(app.onScreen(QStringLiteral("pendingEmpty"))->isVisible());
        QCOMPARE(textOf(app.onScreen(QStringLiteral("pendingEmpty"))), t("pendingEmpty"));
        QTRY_COMPARE(indicatorText(), t("syncAllSaved"));
        QTRY_VERIFY(!app.find(QStringLiteral("navigationPendingChanges"))->isVisible());
        app.screenshot(QStringLiteral("pending-empty-en"));
    }

    // From the keyboard alone: the indicator is a Tab stop whose Enter opens
    // the list; a card takes the focus, its menu opens with the Menu key,
    // Delete asks before anything goes, Escape closes the question and then
    // leaves the list.
    void theListFromTheKeyboard()
    {
        KeyboardSteps keys{app};
        QVERIFY(startOnClients());
        QVERIFY(sync::setAsideSamples());
        QTRY_COMPARE(indicatorText(), QStringLiteral("2 changes need your decision"));
        QVERIFY(keys.tabTo(QStringLiteral("syncIndicatorArea")));
        QVERIFY(keys.focusRingShown());
        app.screenshot(QStringLiteral("keys-sync-indicator-focused"));
        keys.key(Qt::Key_Return);
        QTRY_COMPARE(app.screenName(), QStringLiteral("pendingChangesScreen"));
        QVERIFY(app.settle());
        QVERIFY(keys.tabTo(QStringLiteral("pendingCard0")));
        QVERIFY(keys.focusRingShown());
        keys.key(Qt::Key_Menu);
        QTRY_COMPARE(keys.menuEntries(), (QStringList{"menuReapply", "menuDismiss"}));
        app.screenshot(QStringLiteral("keys-pending-card-menu"));
        keys.key(Qt::Key_Escape);
        QTRY_VERIFY(keys.menuEntries().isEmpty());
        QTRY_VERIFY(keys.focusIn(QStringLiteral("pendingCard0")));
        keys.key(Qt::Key_Delete);
        QTRY_COMPARE(textOf(inTopDialog(app, QStringLiteral("dialogTitle"))), t("pendingDismissTitle"));
        keys.key(Qt::Key_Escape);
        QTRY_VERIFY(!inTopDialog(app, QStringLiteral("dialogTitle")));
        QCOMPARE(sync::records()->setAsideChanges().value().size(), std::size_t(2));
        // The refused change offers no "apply again"; its discard button is a stop.
        QVERIFY(keys.tabTo(QStringLiteral("pendingCard1")));
        keys.key(Qt::Key_Menu);
        QTRY_COMPARE(keys.menuEntries(), QStringList{"menuDismiss"});
        keys.key(Qt::Key_Escape);
        QTRY_VERIFY(keys.menuEntries().isEmpty());
        keys.key(Qt::Key_Escape);
        QTRY_COMPARE(app.screenName(), QStringLiteral("clientListScreen"));
    }

    // In Turkish: the words, the money and the date of the list.
    void theListInTurkish()
    {
        QVERIFY(startOnClients(QStringLiteral("tr")));
        QVERIFY(sync::setAsideSamples());
        Router::instance().push(QStringLiteral("/pending-changes"));
        QTRY_COMPARE(app.screenName(), QStringLiteral("pendingChangesScreen"));
        QVERIFY(app.settle());
        QTRY_COMPARE(column(QStringLiteral("pendingCard1"), QStringLiteral("pendingMineValue")),
                     (QStringList{"Laptop", "1.500,50 $", "Gider", "Ödendi", "10 May 2024"}));
        QCOMPARE(textOf(app.find(QStringLiteral("pendingReason"), app.onScreen(QStringLiteral("pendingCard0")))),
                 QStringLiteral("Başka bir cihazda değiştirildi"));
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            app.view->resize(size);
            QVERIFY(app.settle());
            app.screenshot(QStringLiteral("pending-tr-%1").arg(size.width()));
        }
    }

    // What the list says of a change, without a window: a creation has no
    // service version to compare; a deletion that met a change elsewhere
    // shows the service's values and says the deletion is what is lost; a
    // record gone elsewhere says so.
    void eachKindOfChangeIsDescribed()
    {
        app.reset();
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        const PendingChangeNames names{[](qint64) { return QStringLiteral("€"); },
                                       [](qint64 id) { return id == 5 ? QStringLiteral("Ada") : QString(); },
                                       [](qint64) { return QString(); }};
        QueuedChange created;
        created.kind = RecordKind::Project;
        created.operation = ChangeOperation::Create;
        created.state = ChangeState::Refused;
        created.reason = QStringLiteral("Too long");
        created.values = QJsonObject{{"name", "Compiler"}, {"client_id", 5}, {"status", "active"},
                                     {"fields", QJsonArray{QJsonObject{{"key", "hourly_rate"}, {"value", 120}},
                                                           QJsonObject{{"key", "currency_symbol"}, {"value", "€"}},
                                                           QJsonObject{{"key", "start_date"}, {"value", "2024-1-2"}}}}};
        const QVariantMap a = pendingChangeEntry(created, names);
        QCOMPARE(a.value("state").toString(), QStringLiteral("refused"));
        QCOMPARE(a.value("canReapply").toBool(), false);
        QCOMPARE(a.value("hasTheirs").toBool(), false);
        QStringList mine;
        for (const QVariant &row : a.value("rows").toList())
            mine << row.toMap().value("mine").toString();
        QCOMPARE(mine, (QStringList{"Compiler", "Ada", "Active", "€120", "Jan 2, 2024"}));

        QueuedChange deleted;
        deleted.kind = RecordKind::Log;
        deleted.operation = ChangeOperation::Delete;
        deleted.state = ChangeState::Conflict;
        deleted.serviceVersion = QJsonObject{{"title", "Review"}, {"second", 5400}, {"date", "2024-03-04"}};
        const QVariantMap b = pendingChangeEntry(deleted, names);
        QCOMPARE(b.value("title").toString(), QStringLiteral("Review"));
        QCOMPARE(b.value("reason").toString(), t("changedElsewhere"));
        QCOMPARE(b.value("canReapply").toBool(), true);
        QVERIFY(b.value("lost").toString().contains(t("pendingLostDeletion")));
        QStringList theirs;
        for (const QVariant &row : b.value("rows").toList())
            theirs << row.toMap().value("theirs").toString();
        QCOMPARE(theirs, (QStringList{"Review", "90 min", "Mar 4, 2024"}));

        QueuedChange gone = deleted;
        gone.operation = ChangeOperation::Update;
        gone.values = QJsonObject{{"title", "Review again"}};
        gone.serviceVersion.reset();
        const QVariantMap c = pendingChangeEntry(gone, names);
        QCOMPARE(c.value("reason").toString(), t("deletedElsewhere"));
        QCOMPARE(c.value("title").toString(), QStringLiteral("Review again"));
    }
};

QTEST_MAIN(TestSyncScreens)
#include "tst_sync_screens.moc"
