// Every screen read through Qt's accessibility interfaces, as a screen
// reader reads it, in English and Turkish: every control has a name, and
// nothing a pointer can act on is missing from the tree as a control.

#include "accessibility_tree.h"
#include "global_components/dialog_parts.h"
#include "route_walk.h"

#include <QAccessibleActionInterface>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Everything a reader would meet wrong on the screen shown now.
QStringList readerFaults(QQuickWindow *window)
{
    return namingFaults(window) + unreadTexts(window) + outOfSightNodes(window) + repeatedNames(window)
         + figuresNotAsShown(window) + focusFaults(window);
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT
    AppHarness app;

private Q_SLOTS:
    void initTestCase() { QVERIFY(activateAccessibility()); }
    void cleanup() { app.tearDown(); }

    void everyControlIsNamedOnEveryScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("tr") << QStringLiteral("tr");
    }

    void everyControlIsNamedOnEveryScreen()
    {
        QFETCH(QString, language);
        QStringList faults;
        int screens = 0;
        const bool walked = walkEveryScreen(app, language, [&](const QString &name) {
            ++screens;
            for (const QString &fault : readerFaults(app.view.get()))
                faults << name + QStringLiteral(": ") + fault;
            return true;
        });
        faults.removeDuplicates();
        if (!faults.isEmpty())
            qWarning().noquote() << faults.join('\n');
        QVERIFY(walked);
        QVERIFY(screens > 20);
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" faults")));
    }

    // The detail screens' other tabs (the walk sees their first), each
    // chosen as a reader chooses it, by its tab's press action.
    void everyTabOfTheDetailScreensIsRead()
    {
        app.reset({{"seen", true}});
        QVERIFY(app.startWindow());
        Get::find<CoreAuthController>()->exampleModeToggle();
        QTRY_COMPARE(Router::instance().routes(), QStringList{"/dashboard"});
        QStringList faults;
        for (const WalkStop &stop : exampleStops()) {
            if (!stop.name.endsWith(QLatin1String("-detail")))
                continue;
            QVERIFY(openStop(app, QStringLiteral("/dashboard"), stop));
            QList<QAccessibleInterface *> tabs;
            for (const AccessibleNode &entry : accessibleTree(windowInterface(app.view.get()))) {
                if (entry.node->role() == QAccessible::PageTab)
                    tabs << entry.node;
            }
            QVERIFY2(tabs.size() > 1, qPrintable(stop.name));
            for (QAccessibleInterface *tab : std::as_const(tabs)) {
                const QString name = stop.name + QLatin1Char('/') + tab->text(QAccessible::Name);
                tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                QTRY_VERIFY2(tab->state().selected, qPrintable(name));
                QVERIFY(app.settle());
                for (const QString &fault : readerFaults(app.view.get()))
                    faults << name + QStringLiteral(": ") + fault;
            }
        }
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // The dialogs with content of their own: every control in them named,
    // and none named twice.
    void everyControlIsNamedInEveryDialogPart()
    {
        app.reset({{"seen", true}});
        QVERIFY(app.startWindow());
        QStringList faults;
        for (const DialogPart &part : dialogParts()) {
            // What its callers hand over: the part is read with its texts.
            QVariantMap properties;
            if (part.name == QLatin1String("UnopenedAddressContent"))
                properties = {{"message", "The browser did not open"},
                              {"address", "https://example.com/download"},
                              {"copyText", "Copy"},
                              {"copiedText", "Copied"}};
            else if (part.name == QLatin1String("ExportLogDatesContent"))
                properties = {{"startLabel", "Start date"}, {"endLabel", "End date"}};
            QVERIFY2(showDialogPart(app, part.name, properties), qPrintable(part.name));
            QVERIFY(app.settle());
            for (const QString &fault : namingFaults(app.view.get()) + repeatedNames(app.view.get()))
                faults << part.name + QStringLiteral(": ") + fault;
            QuickDialogPresenter::instance().closeAll();
            QTRY_VERIFY(!app.onScreen(QStringLiteral("dialogContent")));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
