// Every screen read through Qt's accessibility interfaces, as a screen
// reader reads it, in English and Turkish: every control has a name, and
// nothing a pointer can act on is missing from the tree as a control.

#include "accessibility_tree.h"
#include "route_walk.h"

using namespace brivane;
using namespace brivane::testing;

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
            for (const QString &fault : namingFaults(app.view.get()) + unreadTexts(app.view.get()))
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
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessible_names.moc"
