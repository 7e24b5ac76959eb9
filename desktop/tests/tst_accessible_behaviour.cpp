// What a screen reader user does and hears, through Qt's accessibility
// interfaces only: a control's press action does what a click does, a page
// behind a dialog, a sheet or a drop-down's list leaves the tree, a password's text is never
// handed out, a drop-down keeps its label once a value is picked, and a
// notice is announced as it appears.

#include "accessibility_tree.h"
#include "route_walk.h"

#include <QAccessibleActionInterface>
#include <QAccessibleTextInterface>

using namespace brivane;
using namespace brivane::testing;

namespace {

struct Announcement {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
};
QList<Announcement> announcements;

void recordAnnouncement(QAccessibleEvent *event)
{
    QAccessibleInterface *node = event->accessibleInterface();
    if (node)
        announcements.append({event->type(), node->role(), node->text(QAccessible::Name)});
}

} // namespace

class TestAccessibleBehaviour : public QObject
{
    Q_OBJECT
    AppHarness app;

    QAccessibleInterface *node(const QString &name, QAccessible::Role role) const
    {
        for (const AccessibleNode &entry : accessibleTree(windowInterface(app.view.get()))) {
            if (entry.node->role() == role && entry.node->text(QAccessible::Name) == name)
                return entry.node;
        }
        return nullptr;
    }

    bool press(const QString &name, QAccessible::Role role = QAccessible::Button) const
    {
        QAccessibleInterface *control = node(name, role);
        if (!control || !control->actionInterface())
            return false;
        control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

    // Nodes shown to a reader that belong to the page (the route stack).
    QStringList pageNodesShown() const
    {
        QStringList out;
        QQuickItem *pages = app.find(QStringLiteral("routerView"));
        for (const AccessibleNode &entry : accessibleTree(windowInterface(app.view.get()))) {
            auto *item = qobject_cast<QQuickItem *>(entry.node->object());
            if (item && (item == pages || isAncestor(pages, item)) && isControlRole(entry.node->role()))
                out << describeNode(entry.node);
        }
        return out;
    }

    static QString tr_(const char *key) { return allTranslations().text(QLatin1String(key)); }

    bool startExample(const QString &route)
    {
        app.reset({{"seen", true}});
        if (!app.startWindow())
            return false;
        Get::find<CoreAuthController>()->exampleModeToggle();
        if (!QTest::qWaitFor([] { return Router::instance().routes() == QStringList{"/dashboard"}; }, 5000))
            return false;
        return openStop(app, QStringLiteral("/dashboard"), WalkStop{{route}, route});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(activateAccessibility()); }
    void cleanup() { app.tearDown(); }

    // A reader's press on a button, the side menu, a card, the app bar's
    // chevron and a dialog's buttons does what a click on them does, once.
    void pressActionsDoWhatAClickDoes()
    {
        QVERIFY(startExample(QStringLiteral("/dashboard")));
        QVERIFY(press(tr_("addClient")));
        QTRY_COMPARE(Router::instance().routes(), (QStringList{"/dashboard", "/create_client"}));
        QVERIFY(app.settle());
        QVERIFY(press(tr_("goBack")));
        QTRY_COMPARE(Router::instance().routes(), QStringList{"/dashboard"});
        QVERIFY(app.settle());
        QVERIFY(press(tr_("clients"), QAccessible::MenuItem));
        QTRY_COMPARE(Router::instance().currentPath(), QStringLiteral("/client_list"));
        QVERIFY(app.settle());
        QVERIFY(press(QStringLiteral("Sample User 1")));
        QTRY_COMPARE(Router::instance().currentPath(), QStringLiteral("/client_detail"));
        QVERIFY(app.settle());
        QVERIFY(press(tr_("goBack")));
        QTRY_COMPARE(Router::instance().currentPath(), QStringLiteral("/client_list"));
        QVERIFY(app.settle());

        int confirmed = 0;
        int cancelled = 0;
        MessageDialogOptions options;
        options.onConfirm = [&] { ++confirmed; };
        options.onCancel = [&] { ++cancelled; };
        showMessageDialog(QStringLiteral("Sign out now?"), QStringLiteral("Sign out"), options);
        QTRY_VERIFY(node(tr_("ok"), QAccessible::Button));
        QVERIFY(press(tr_("ok")));
        QTRY_COMPARE(confirmed, 1);
        QTRY_VERIFY(QuickDialogPresenter::instance().openDialogs().isEmpty());
        showMessageDialog(QStringLiteral("Sign out now?"), QStringLiteral("Sign out"), options);
        QTRY_VERIFY(node(tr_("cancel"), QAccessible::Button));
        QVERIFY(press(tr_("cancel")));
        QTRY_COMPARE(cancelled, 1);
        QTRY_VERIFY(QuickDialogPresenter::instance().openDialogs().isEmpty());
        QCOMPARE(confirmed, 1);
        QCOMPARE(cancelled, 1);
    }

    // While a dialog, a sheet or a drop-down's list is open, the page behind
    // it is not in the tree; it is back once the modal closes. Each has a
    // name (the list its drop-down's label).
    void aModalHidesThePageBehindIt_data()
    {
        QTest::addColumn<QString>("modal");
        QTest::newRow("dialog") << QStringLiteral("dialog");
        QTest::newRow("sheet") << QStringLiteral("sheet");
        QTest::newRow("drop-down list") << QStringLiteral("list");
    }

    void aModalHidesThePageBehindIt()
    {
        QFETCH(QString, modal);
        if (modal == QLatin1String("list")) {
            QVERIFY(startExample(QStringLiteral("/create_transaction")));
        } else {
            QVERIFY(startExample(QStringLiteral("/client_list")));
            QVERIFY(press(QStringLiteral("Sample User 1")));
            QTRY_COMPARE(Router::instance().currentPath(), QStringLiteral("/client_detail"));
            QVERIFY(app.settle());
        }
        QVERIFY(!pageNodesShown().isEmpty());

        if (modal == QLatin1String("dialog")) {
            showMessageDialog(QStringLiteral("Something to read"), QStringLiteral("A question"));
            QTRY_VERIFY(node(tr_("ok"), QAccessible::Button));
        } else if (modal == QLatin1String("sheet")) {
            QVERIFY(press(tr_("moreOptions")));
            QTRY_VERIFY(node(tr_("editClient"), QAccessible::Button));
        } else {
            QVERIFY(press(tr_("type"), QAccessible::ComboBox));
            QTRY_VERIFY(node(tr_("type"), QAccessible::List));
            QTRY_VERIFY(node(tr_("income"), QAccessible::ListItem));
        }
        // No modal is an unnamed dialog.
        for (const AccessibleNode &entry : accessibleTree(windowInterface(app.view.get())))
            QVERIFY2(entry.node->role() != QAccessible::Dialog || !entry.node->text(QAccessible::Name).isEmpty(),
                     qPrintable(describeNode(entry.node)));
        QTRY_VERIFY2(pageNodesShown().isEmpty(), qPrintable(pageNodesShown().join('\n')));
        QVERIFY(app.find(QStringLiteral("pageStill"))->isVisible());

        // Closing it (the sheet and the list by choosing one of their
        // options) brings the page back into the tree.
        if (modal == QLatin1String("dialog"))
            QVERIFY(press(tr_("ok")));
        else if (modal == QLatin1String("sheet"))
            QVERIFY(press(tr_("editClient")));
        else
            QVERIFY(press(tr_("income"), QAccessible::ListItem));
        QTRY_VERIFY(!pageNodesShown().isEmpty());
        QVERIFY(!app.find(QStringLiteral("pageStill"))->isVisible());
        if (modal == QLatin1String("list"))
            QTRY_COMPARE(QAccessible::queryAccessibleInterface(app.find(QStringLiteral("dropdown"), app.onScreen(QStringLiteral("typeDropdown"))))
                             ->text(QAccessible::Description),
                         tr_("income"));
    }

    // A password's characters are in no name, value, description or text a
    // reader can ask for, shown or hidden; the field is still told apart by
    // its label.
    void thePasswordIsNeverHandedToAReader()
    {
        app.reset({{"seen", true}});
        QVERIFY(app.startWindow());
        QVERIFY(openStop(app, QStringLiteral("/auth"), WalkStop{{"/login"}, "login"}));
        const QString secret = QStringLiteral("hunter2hunter2");
        QVERIFY(app.type(QStringLiteral("passwordField"), secret));
        QVERIFY(app.settle());
        QStringList leaks;
        bool passwordSeen = false;
        for (const AccessibleNode &entry : accessibleTree(windowInterface(app.view.get()), true)) {
            QAccessibleInterface *n = entry.node;
            passwordSeen = passwordSeen || n->state().passwordEdit;
            QString said = n->text(QAccessible::Name) + n->text(QAccessible::Value) + n->text(QAccessible::Description);
            if (QAccessibleTextInterface *text = n->textInterface())
                said += text->text(0, text->characterCount());
            if (said.contains(secret))
                leaks << describeNode(n) + QStringLiteral(" value \"%1\" text \"%2\"").arg(n->text(QAccessible::Value), n->textInterface() ? n->textInterface()->text(0, n->textInterface()->characterCount()) : QString());
        }
        QVERIFY(passwordSeen);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join('\n')));
        QVERIFY(node(tr_("yourPassword"), QAccessible::StaticText));
    }

    // A drop-down is still called by its label after a pick; the value
    // picked is what it describes.
    void aDropDownKeepsItsLabelAfterAPick()
    {
        QVERIFY(startExample(QStringLiteral("/create_transaction")));
        QQuickItem *dropdown = app.find(QStringLiteral("dropdown"), app.onScreen(QStringLiteral("typeDropdown")));
        QVERIFY(dropdown);
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(dropdown);
        QCOMPARE(box->text(QAccessible::Name), tr_("type"));
        QVERIFY(app.choose(QStringLiteral("typeDropdown"), tr_("income")));
        QTRY_COMPARE(box->text(QAccessible::Description), tr_("income"));
        QCOMPARE(box->text(QAccessible::Name), tr_("type"));
    }

    // A notice is announced as it appears, as an alert with its title, and
    // once it has left the window it has left the tree, hidden parts
    // included (a reader going back over the window does not meet it).
    void aNoticeIsAnnounced()
    {
        QVERIFY(startExample(QStringLiteral("/dashboard")));
        announcements.clear();
        QAccessible::installUpdateHandler(recordAnnouncement);
        DialogPresenter::instance()->showSnackbar(QStringLiteral("Saved"), QStringLiteral("The client is stored"), 3000);
        const bool heard = QTest::qWaitFor(
            [] {
                return std::any_of(announcements.begin(), announcements.end(), [](const Announcement &a) {
                    return a.type == QAccessible::ObjectShow && a.role == QAccessible::AlertMessage
                        && a.name == QLatin1String("Saved");
                });
            },
            3000);
        QAccessible::installUpdateHandler(nullptr);
        QVERIFY(heard);
        const auto alerts = [this] {
            QStringList out;
            for (const AccessibleNode &entry : accessibleTree(windowInterface(app.view.get()), true)) {
                if (entry.node->role() == QAccessible::AlertMessage)
                    out << describeNode(entry.node);
            }
            return out;
        };
        QVERIFY(!alerts().isEmpty());
        QTRY_VERIFY(!app.find(QStringLiteral("snackbar"))->isVisible());
        QTRY_VERIFY2(alerts().isEmpty(), qPrintable(alerts().join('\n')));
    }
};

QTEST_MAIN(TestAccessibleBehaviour)
#include "tst_accessible_behaviour.moc"
