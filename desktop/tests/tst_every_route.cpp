// Every route of the table and every dialog part a controller can name,
// opened in a real offscreen window: a missing file, a QML error or a
// binding warning in any of them fails here, before a user meets an empty
// page. Each route is opened twice: as a plain visitor (no session, stale or
// missing parameters) and in example mode with the sample records.

#include "route_walk.h"
#include "data_controllers/core_auth_controller.h"
#include "global_components/dialog_parts.h"
#include "global_components/quick_dialog_presenter.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QMutex>

using namespace brivane;
using namespace brivane::testing;

namespace {

// QML reports its errors and warnings through the message handler, naming
// the file; anything that names one of our files is a fault.
QStringList &qmlProblems()
{
    static QStringList problems;
    return problems;
}
QtMessageHandler previousHandler = nullptr;
QMutex problemsLock;

void collectQmlProblems(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg
        && (message.contains(QLatin1String("qrc:/Brivane/App/")) || message.contains(QLatin1String("qrc:/test/")))) {
        QMutexLocker lock(&problemsLock);
        qmlProblems().append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TestEveryRoute : public QObject
{
    Q_OBJECT
    AppHarness app;

    QStringList takeProblems()
    {
        QMutexLocker lock(&problemsLock);
        QStringList out = qmlProblems();
        qmlProblems().clear();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { previousHandler = qInstallMessageHandler(collectQmlProblems); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void cleanup() { app.tearDown(); }

    void everyRouteLoadsWithoutAQmlProblem_data()
    {
        QTest::addColumn<bool>("exampleMode");
        QTest::newRow("visitor") << false;
        QTest::newRow("example mode") << true;
    }

    void everyRouteLoadsWithoutAQmlProblem()
    {
        QFETCH(bool, exampleMode);
        app.reset({{"seen", true}});
        QVERIFY(app.startWindow());
        if (exampleMode) {
            Get::find<CoreAuthController>()->exampleModeToggle();
            QTRY_COMPARE(Router::instance().currentPath(), QStringLiteral("/dashboard"));
        }
        takeProblems();

        QStringList checked;
        for (const GetPage &page : AppRouter::pages()) {
            if (page.name == AppRouter::notFoundName)
                continue;
            Router::instance().replaceAll(exampleMode ? QStringLiteral("/dashboard") : QStringLiteral("/auth"));
            QTRY_VERIFY(app.currentScreen());
            Router::instance().push(page.name);
            // The screen shown is the one the table (or its guard) names, and
            // it has been built completely.
            QTRY_VERIFY2(app.currentScreen() && app.currentScreen()->property("routeName").toString()
                                                    == Router::instance().currentPath(),
                         qPrintable(page.name));
            QCoreApplication::processEvents();
            const QStringList problems = takeProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(page.name + QStringLiteral(":\n") + problems.join('\n')));
            checked.append(page.name);
        }
        QCOMPARE(checked.size(), int(AppRouter::pages().size()) - 1);
    }

    void everyDialogPartLoads()
    {
        app.reset({{"seen", true}});
        QVERIFY(app.startWindow());
        takeProblems();
        QVERIFY(!dialogParts().isEmpty());
        for (const DialogPart &part : dialogParts()) {
            QQuickItem *content = showDialogPart(app, part.name);
            QVERIFY2(content, qPrintable(part.name));
            QVERIFY2(content->property("item").value<QObject *>(), qPrintable(part.name));
            const QStringList problems = takeProblems();
            QVERIFY2(problems.isEmpty(), qPrintable(part.name + QStringLiteral(":\n") + problems.join('\n')));
            QuickDialogPresenter::instance().closeAll();
            QTRY_VERIFY(!app.onScreen(QStringLiteral("dialogContent")));
        }
    }

    // Every key a screen names is in both tables, so no screen shows a raw
    // key in either language.
    void everyKeyAScreenNamesIsTranslated()
    {
        QStringList keys;
        static const QRegularExpression use(QStringLiteral(R"re(Tr\.(?:text|format|rich)\(\s*"([A-Za-z0-9_.]+)")re"));
        QDirIterator files(QStringLiteral(":/Brivane/App"), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        int scanned = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++scanned;
            const QString source = QString::fromUtf8(file.readAll());
            for (auto it = use.globalMatch(source); it.hasNext();)
                keys.append(it.next().captured(1));
        }
        QVERIFY(scanned > 20);
        keys.removeDuplicates();
        for (const QString code : {QStringLiteral("en"), QStringLiteral("tr")}) {
            QFile file(GlobalTranslations::assetPathPrefix + code + QStringLiteral(".json"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
            for (const QString &key : std::as_const(keys))
                QVERIFY2(table.value(key).isString(), qPrintable(code + QStringLiteral(" lacks ") + key));
        }
    }

    // A controller naming a part that is not in the table gets no content,
    // and the mistake is reported.
    void anUnknownPartIsReported()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no dialog part named.*NoSuchPart")));
        QVERIFY(dialogPartUrl(QStringLiteral("NoSuchPart")).isEmpty());
    }
};

QTEST_MAIN(TestEveryRoute)
#include "tst_every_route.moc"
