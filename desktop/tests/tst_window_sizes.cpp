// Every screen at the smallest window we support and at two large ones, in
// English and Turkish: no text elided, broken inside a word or cut by an
// edge, no two controls on top of each other, and the fields of a form on
// one grid with one gap, and in a large window no form row wider than a
// reader's eye follows. Each scrolling view is
// also looked at scrolled to its end, where a floating button would cover
// the last row. Every screen is saved (size-<language>-<width>-<screen>.png)
// for a person to look at.

#include "records_json.h"
#include "route_walk.h"
#include "screen_layout_checks.h"

#include <QJsonArray>

using namespace brivane;
using namespace brivane::testing;

class TestWindowSizes : public QObject
{
    Q_OBJECT
    AppHarness app;

    QStringList faultsOnScreen() const
    {
        QQuickItem *root = app.view->rootObject();
        QStringList faults = textFaults(root) + overlapFaults(root) + formGridFaults(root);
        for (QQuickItem *view : scrollingViews(root)) {
            const qreal end = view->property("contentHeight").toReal() - view->height()
                              + view->property("originY").toReal();
            view->setProperty("contentY", end);
            settleLayout();
            for (const QString &fault : overlapFaults(root))
                faults << QStringLiteral("at the end of the list, ") + fault;
            view->setProperty("contentY", view->property("originY"));
        }
        faults.removeDuplicates();
        return faults;
    }

    // Settles until a frame changes nothing on screen (a slow build may take
    // a few seconds to lay a long list out).
    bool settleLayout() const
    {
        QList<QRectF> before = geometry(app.view->rootObject());
        const bool still = QTest::qWaitFor(
            [&] {
                if (!app.settle())
                    return false;
                QList<QRectF> now = geometry(app.view->rootObject());
                const bool same = now == before;
                before = std::move(now);
                return same;
            },
            10000);
        if (!still) {
            QList<QQuickItem *> items;
            collect(app.view->rootObject(), items);
            const QList<QRectF> now = geometry(app.view->rootObject());
            for (qsizetype i = 0; i < std::min(items.size(), now.size()) && i < before.size(); ++i) {
                if (now[i] != before[i]) {
                    qWarning().noquote() << "still moving:" << describe(items[i]);
                    break;
                }
            }
        }
        return still;
    }

private Q_SLOTS:
    void cleanup() { app.tearDown(); }

    void everyScreenFitsTheWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"en", "tr"}) {
            for (const QSize size : {QSize(800, 600), QSize(1920, 1080), QSize(2560, 1440)})
                QTest::addRow("%s %dx%d", language, size.width(), size.height()) << QString::fromLatin1(language) << size;
        }
    }

    void everyScreenFitsTheWindow()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QStringList faults;
        int screens = 0;
        const bool walked = walkEveryScreen(app, language, [&](const QString &name) {
            app.view->resize(size);
            if (!settleLayout()) {
                qWarning("%s never stopped moving", qPrintable(name));
                return false;
            }
            ++screens;
            QStringList found = faultsOnScreen();
            if (size.width() >= 1600)
                found << tooWideFaults(app.view->rootObject(), 0.6);
            for (const QString &fault : std::as_const(found))
                faults << name + QStringLiteral(": ") + fault;
            app.screenshot(QStringLiteral("size-%1-%2-%3").arg(language).arg(size.width()).arg(name));
            return true;
        });
        if (!faults.isEmpty())
            qWarning().noquote() << faults.join('\n');
        QVERIFY(walked);
        QVERIFY(screens > 20);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join('\n')));
    }

    // A list longer than the window, scrolled to its end in the smallest
    // window: its floating button covers no control of the last row.
    void aLongListLeavesRoomForItsFloatingButton_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("clients") << QStringLiteral("/client_list");
        QTest::newRow("projects") << QStringLiteral("/project_list");
        QTest::newRow("transactions") << QStringLiteral("/transaction_list");
    }

    void aLongListLeavesRoomForItsFloatingButton()
    {
        QFETCH(QString, route);
        QJsonArray clients;
        QJsonArray projects;
        QJsonArray transactions;
        for (int i = 1; i <= 30; ++i) {
            clients.append(json::client(i, QStringLiteral("Client %1").arg(i)));
            projects.append(json::project(100 + i, QStringLiteral("Project %1").arg(i), i));
            transactions.append(json::transaction(200 + i, QStringLiteral("Fee %1").arg(i), QStringLiteral("100"),
                                                  QStringLiteral("income"), QStringLiteral("Paid"),
                                                  QStringLiteral("2024-05-10"), 100 + i));
        }
        QVERIFY(startSignedIn(app, route, [&] {
            app.answer("GET", "/clients/", 200, json::envelope(clients));
            app.answer("GET", "/projects/", 200, json::envelope(projects));
            app.answer("GET", "/transactions/", 200, json::envelope(transactions));
        }));
        app.view->resize(800, 600);
        QVERIFY(settleLayout());
        QQuickItem *root = app.view->rootObject();
        QTRY_VERIFY(!scrollingViews(root).isEmpty());
        QStringList faults;
        for (QQuickItem *view : scrollingViews(root)) {
            view->setProperty("contentY", view->property("contentHeight").toReal() - view->height()
                                              + view->property("originY").toReal());
            QVERIFY(settleLayout());
            faults << overlapFaults(root);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_MAIN(TestWindowSizes)
#include "tst_window_sizes.moc"
