// Drives the REST client (Api) against a real brivane-server
// started for the test: sign-up, sign-in, every create / update / delete,
// both exports, suggestions and votes, and a password reset read from the
// server's outbox. Both sides are the product; nothing is scripted.
#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "recording_presenter.h"
#include "services/index.h"
#include "translations.h"
#include "test_paths.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

// The test slots run in the order they are declared and share one server process, one data
// directory and one Api instance. A failed QVERIFY or QCOMPARE leaves its slot at once, so a check
// also guards the dereferences that follow it.
class TestEndToEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dataDir;
    // Declared after m_dataDir and so destroyed before it: the directory outlives the process that
    // writes into it.
    QProcess m_server;
    // Known only once the server has printed its address.
    QUrl m_base;
    FakePlatform m_platform;
    std::unique_ptr<RecordingPresenter> m_presenter;
    static Api &api() { return Api::instance(); }

    // The value of a call, or the type's empty value when it failed.
    template <typename T>
    static T got(QCoro::Task<ApiResult<T>> &&task)
    {
        // A failed call and an empty answer look alike here: a bool becomes false, a list empty.
        // Where the difference matters, use succeeded() or look at the ApiResult itself.
        return QCoro::waitFor(std::move(task)).valueOr(T{});
    }
    template <typename T>
    static bool succeeded(QCoro::Task<ApiResult<T>> &&task)
    {
        return QCoro::waitFor(std::move(task)).ok();
    }

    // Gives the code from the newest mail, or an empty string while there is no mail or no code in
    // it, so that a caller can poll it.
    QString sixDigitCodeFromOutbox()
    {
        QDir outbox(m_dataDir.filePath(QStringLiteral("outbox")));
        // QDir::Time sorts the newest file first, which makes files.first() the latest mail.
        const auto files = outbox.entryInfoList({QStringLiteral("*.eml")}, QDir::Files, QDir::Time);
        if (files.isEmpty())
            return {};
        QFile mail(files.first().absoluteFilePath());
        if (!mail.open(QIODevice::ReadOnly))
            return {};
        // The word boundaries demand exactly six digits standing alone: 123456 matches, six digits
        // out of 1234567 do not.
        static const QRegularExpression code(QStringLiteral("\\b(\\d{6})\\b"));
        return code.match(QString::fromUtf8(mail.readAll())).captured(1);
    }

    // Takes the complete address as an export call returned it, not a path below m_base.
    int fetchStatus(const QString &address)
    {
        // The export addresses are meant for the browser: no token needed.
        // Fetched the way a phone downloads them, through the transport.
        try {
            return QCoro::waitFor(api().transport().send(QNetworkRequest(QUrl(address)), "GET", std::nullopt)).status;
        } catch (const std::exception &) {
            // No HTTP status is negative, so a transport failure shows up as -1 in the failed
            // comparison instead of ending the test with an exception.
            return -1;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform.install();
        PreferenceStore::instance().resetForTests();
        // The account registered later is expected to report "en" as its language.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
        m_presenter = std::make_unique<RecordingPresenter>();

        m_server.setProgram(QString::fromUtf8(testpaths::serverBinary()));
        // Port 0 lets the system pick a free port, so the real address has to be read from the
        // server's output below. Argon2's cost grows with memory and iterations; small values keep
        // each password hashing short.
        m_server.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data-dir"),
                               m_dataDir.path(), QStringLiteral("--argon2-memory"), QStringLiteral("19"),
                               QStringLiteral("--argon2-iterations"), QStringLiteral("2"),
                               QStringLiteral("--auth-rate-limit"), QStringLiteral("1000")});
        // Keeps standard error out of what readLine() returns, so that log output there cannot be
        // taken for the address line.
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        QVERIFY2(m_server.waitForStarted(10000), qPrintable(m_server.errorString()));
        // Waits with the event loop running, for up to 60 seconds. The address must be the first
        // line on standard output, because only one line is read.
        QVERIFY(QTest::qWaitFor([&] { return m_server.canReadLine(); }, 60000));
        const QString line = QString::fromUtf8(m_server.readLine()).trimmed();
        // The captured group keeps the scheme, the port and the /api path, so m_base is the
        // address just as the server printed it.
        static const QRegularExpression listening(QStringLiteral("^brivane-server listening on (https://\\S+/api)$"));
        const auto match = listening.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        m_base = QUrl(match.captured(1));

        auto api = std::make_unique<Api>(m_base);
        // The data directory started out empty, so this file exists only because the server made
        // it; loading it has to wait until the server listens. Without this authority the client
        // would have no reason to accept the server's certificate.
        QVERIFY(api->addTrustedCaCertificates(m_dataDir.filePath(QStringLiteral("tls/ca.pem"))));
        Api::setInstance(std::move(api));
    }

    void cleanupTestCase()
    {
        // The client goes first, with what it holds for its requests.
        Api::setInstance(nullptr);
        m_server.terminate(); // SIGTERM: the server finishes what is in flight and exits
        QVERIFY(m_server.waitForFinished(20000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(m_server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_server.exitCode(), 0);
    }

    // Runs before the sign-up below, so these lists are read while no account exists.
    void referenceDataIsPublic()
    {
        const auto currencies = got(api().getCurrencies());
        QVERIFY(currencies.size() >= 3);
        QVERIFY(currencies.front()->id && currencies.front()->symbols);
        const auto configs = got(api().getConfigs());
        QStringList keys;
        for (const auto &config : configs)
            keys << config->key.value_or(QString());
        QVERIFY(keys.contains(QStringLiteral("minimum_application_version")));
        QVERIFY(keys.contains(QStringLiteral("current_application_version")));
    }

    // One continuous story in which each step needs the records of earlier ones: the project needs
    // the client's id, the transaction and the log need the project's, and the deletions need them
    // all. Moving a block means moving what it depends on.
    void accountLifecycleAndRecords()
    {
        const QString email = QStringLiteral("freelancer@example.org");
        // The data directory is new, so the address is free until the registration; the same
        // question afterwards must give the opposite answer.
        QVERIFY(!got(api().checkEmail(email)));
        QVERIFY(succeeded(api().register_(email, QStringLiteral("Free Lancer"), QStringLiteral("secret-pass-1"))));
        QVERIFY(got(api().checkEmail(email)));

        // A wrong password is refused with a readable message.
        m_presenter->dialogs.clear();
        QVERIFY(!got(api().login(email, QStringLiteral("wrong-password"))));
        // The list was emptied just before the attempt, so the one dialog counted here comes from
        // the refused login.
        QCOMPARE(m_presenter->dialogs.size(), 1u);

        const auto signedIn = got(api().login(email, QStringLiteral("secret-pass-1")));
        QVERIFY(signedIn);
        const auto user = got(api().getUser());
        QVERIFY(user && user->id);
        QCOMPARE(user->email, std::optional<QString>(email));
        QCOMPARE(user->language, std::optional<QString>(QStringLiteral("en")));
        QVERIFY(succeeded(api().setPreferredLanguage(QStringLiteral("tr"))));
        // Asks the server again, so the check covers what was stored and not just that the call
        // succeeded.
        QCOMPARE(got(api().getUser())->language, std::optional<QString>(QStringLiteral("tr")));

        // Client
        Client client;
        // A made-up id that the server has to replace with one of its own; the check after
        // createClient() would catch it coming back.
        client.id = 999999999999;
        client.name = QStringLiteral("ACME");
        client.email = QStringLiteral("ops@acme.test");
        const auto storedClient = got(api().createClient(client));
        QVERIFY(storedClient && storedClient->id && *storedClient->id != 999999999999);
        storedClient->phone = QStringLiteral("+90 555 000 00 00");
        QCOMPARE(got(api().updateClient(*storedClient))->phone, storedClient->phone);
        QCOMPARE(got(api().getClient(QString::number(*storedClient->id)))->email, client.email);

        // Project
        Project project;
        project.id = 999999999999;
        project.name = QStringLiteral("Website");
        // The id the server gave, not the made-up one sent with the client.
        project.clientId = storedClient->id;
        project.startDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        project.hourlyRate = 45.5;
        project.currency = QStringLiteral("$");
        project.currencySymbol = QStringLiteral("$");
        const auto storedProject = got(api().createProject(project));
        QVERIFY(storedProject && storedProject->id);
        QCOMPARE(storedProject->hourlyRate, std::optional<double>(45.5));
        // The name was never set on the project; it is filled in from the client that clientId
        // points to.
        QCOMPARE(storedProject->clientName, std::optional<QString>(QStringLiteral("ACME")));
        storedProject->status = ProjectStatus::passive;
        QCOMPARE(got(api().updateProject(*storedProject))->status, std::optional<ProjectStatus>(ProjectStatus::passive));
        // Still one project: the update changed the record and did not add a second.
        QCOMPARE(got(api().getProjects()).size(), 1u);

        // Transaction: an outcome travels as a negative price.
        const auto currencies = got(api().getCurrencies());
        TransactionObject transaction;
        transaction.price = -250.0;
        transaction.currency = *currencies.front();
        transaction.status = TransactionStatus::paid;
        transaction.date = QDateTime(QDate(2024, 1, 15), QTime(10, 0));
        transaction.name = QStringLiteral("Hosting");
        transaction.projectId = storedProject->id;
        const auto storedTransaction = got(api().createTransaction(transaction));
        QVERIFY(storedTransaction && storedTransaction->id);
        // The type was not set above; it follows from the sign of the price, here -250.0.
        QCOMPARE(storedTransaction->type, std::optional<IncomeType>(IncomeType::outcome));
        QCOMPARE(storedTransaction->price, std::optional<double>(-250.0));
        QCOMPARE(storedTransaction->project->id, storedProject->id);
        // Only the price changes and the record sent still says outcome, so the income that comes
        // back shows that the sign decides.
        storedTransaction->price = 300.0;
        const auto updatedTransaction = got(api().updateTransaction(*storedTransaction));
        QCOMPARE(updatedTransaction->type, std::optional<IncomeType>(IncomeType::income));

        // Work log
        LogObject log;
        log.id = 999999999999;
        log.projectId = storedProject->id;
        log.second = 61;
        // Lies within the January range asked of the log export below.
        log.date = QDateTime(QDate(2024, 1, 20), QTime(9, 0));
        log.title = QStringLiteral("Layout");
        const auto storedLog = got(api().createLog(log));
        QVERIFY(storedLog && storedLog->id);
        // 122 seconds is not a whole number of minutes, so rounding to minutes anywhere on the way
        // would come back as 120 and fail.
        storedLog->second = 122;
        QCOMPARE(got(api().updateLog(*storedLog))->second, std::optional<qint64>(122));
        QCOMPARE(got(api().getLogs()).size(), 1u);

        // Exports answer addresses the browser can open without a token.
        const QString logExport = got(api().exportLogDataByProjectWithDate(
            {*storedProject->id, QStringLiteral("2024-1-1"), QStringLiteral("2024-1-31")}));
        QVERIFY(logExport.contains(QStringLiteral("/api/exports/")));
        QCOMPARE(fetchStatus(logExport), 200);
        const QString fullExport = got(api().exportData());
        QVERIFY(fullExport.contains(QStringLiteral("/api/exports/")));
        QCOMPARE(fetchStatus(fullExport), 200);

        // Suggestions and votes
        QVERIFY(got(api().suggestNewFeature(QStringLiteral("Invoices as PDF, one click from a project"),
                                                            QStringLiteral("PDF invoices"))));
        auto suggestions = got(api().getSuggestions());
        QCOMPARE(suggestions.size(), 1u);
        // Copied as a number, so the later comparisons do not depend on the record passed to the
        // vote calls. A second vote takes the first one back: a count of 0 goes to 1 and then to 0
        // again.
        const qint64 before = suggestions.front()->count;
        const qint64 afterVote = got(api().voteSuggestion(*suggestions.front()));
        QCOMPARE(afterVote, before + 1);
        QVERIFY(got(api().getSuggestions()).front()->isVoted);
        QCOMPARE(got(api().voteSuggestion(*suggestions.front())), before);

        // Deletes: the log, the transaction, then the client with what is left.
        QVERIFY(got(api().deleteLog(*storedLog)));
        QVERIFY(got(api().deleteTransaction(*updatedTransaction)));
        QVERIFY(got(api().deleteClient(*storedClient)));
        // The project was not deleted by a call of its own; the empty list shows that it went with
        // its client.
        QVERIFY(got(api().getProjects()).empty());
        QVERIFY(got(api().getClients()).empty());

        // Password reset through the outbox, then a new password.
        QVERIFY(succeeded(api().resetPassword(email)));
        // The service queues the mail and its sender writes it a moment later.
        QString code;
        // Each poll assigns `code`, so the value that ended the wait is the one used below.
        QVERIFY(QTest::qWaitFor([&] { return !(code = sixDigitCodeFromOutbox()).isEmpty(); }, 20000));
        QCOMPARE(code.size(), 6);
        QVERIFY(succeeded(api().verifyResetPassword(email, code)));
        QVERIFY(QCoro::waitFor(SharedPreference().getToken()).has_value());
        // This call gets neither the e-mail nor the code, so the account has to be known from the
        // session.
        QVERIFY(succeeded(api().newPasswordCreate(QStringLiteral("secret-pass-2"))));
        QVERIFY(got(api().login(email, QStringLiteral("secret-pass-2"))));

        // Account deletion ends the session on the server.
        QVERIFY(got(api().deleteAccount()));
        // Kept as an ApiResult because got() would hide whether the call failed or answered with
        // nothing.
        const auto afterDeletion = QCoro::waitFor(api().getUser());
        // Accepts a failed call, an empty value or a user without an id. The order matters:
        // value() is read only after ok(), and dereferenced only when it is set.
        QVERIFY(!afterDeletion.ok() || !afterDeletion.value() || !afterDeletion.value()->id);
        QVERIFY(!got(api().checkEmail(email)));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e_services.moc"
