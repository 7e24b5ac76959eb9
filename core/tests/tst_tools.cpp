/*
 * Exercises Tools through its public calls: text formatters, opening the browser, writing to
 * support, downloading a file and telling the user how that went. The fake platform records
 * launched addresses, mails and shared paths, and its flags decide whether a request is taken;
 * RecordingPresenter collects the snackbars and dialogs. The phone download also talks HTTPS to a
 * local test peer. A test sets the fake's flags first, then runs the coroutine to its end with
 * QCoro::waitFor, and only then reads what was recorded.
 */
#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "helpers/tools_helper.h"
#include "recording_presenter.h"
#include "services/https_transport.h"
#include "test_https_peer.h"
#include "translations.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
// File-level because a Qt message handler is a plain function pointer: capture() can carry no
// state of its own, so it appends here and the test reads the list afterwards.
QStringList g_debug;
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_debug << message;
}
} // namespace

class TestTools : public QObject
{
    Q_OBJECT
    FakePlatform m_platform;
    // One directory for the whole run, removed with the test object. Files written by one test are
    // still there for the next.
    QTemporaryDir m_temp;
    Tools tools;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so flags and
    // records set by one row do not reach the next.
    void init()
    {
        // Replacing the whole fake empties its records and puts its flags back to their defaults.
        // The tests rely on this when they compare counts such as launched.size() with exact
        // numbers.
        m_platform = FakePlatform{};
        m_platform.paths->tempDir = m_temp.path();
        m_platform.install();
        // The store is a process-wide instance and outlives the replaced fake, so it has to be
        // reset separately.
        PreferenceStore::instance().resetForTests();
        // English is loaded but not saved. The tests look up most expected texts in this same
        // table, so rewording a translation does not break them.
        QVERIFY(QCoro::waitFor(allTranslations().setNewLanguage(QStringLiteral("en"))));
    }

    void formatting_data()
    {
        QTest::addColumn<QString>("kind");
        // The cells below are wrapped in qint64() because Qt Test requires the type of a cell to
        // match its column; a bare 5 would be an int.
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("twoDigits 5") << "two" << qint64(5) << "05";
        // Two digits is a minimum width: longer numbers are neither cut nor wrapped.
        QTest::newRow("twoDigits 123") << "two" << qint64(123) << "123";
        QTest::newRow("duration 0") << "dur" << qint64(0) << "00:00";
        QTest::newRow("duration 59") << "dur" << qint64(59) << "00:59";
        QTest::newRow("duration 60") << "dur" << qint64(60) << "01:00";
        // Minutes do not roll over into hours: 3725 = 62 * 60 + 5, hence 62:05.
        QTest::newRow("duration 3725") << "dur" << qint64(3725) << "62:05";
        // The minutes part may grow past two digits: 6000 / 60 = 100 with no seconds left.
        QTest::newRow("duration 6000") << "dur" << qint64(6000) << "100:00";
    }
    void formatting()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, value);
        QFETCH(QString, text);
        // "two" selects twoDigits(); the other rows go to getFormattedDuration(), which takes
        // seconds.
        QCOMPARE(kind == QLatin1String("two") ? tools.twoDigits(value) : tools.getFormattedDuration(value), text);
    }

    void customDateFormater()
    {
        // Day, month, hour and minute are all single digits, so missing zero padding would show,
        // and day and month differ, so a swapped order would show too.
        const QDateTime date(QDate(2024, 3, 5), QTime(9, 7));
        QCOMPARE(tools.customDateFormater(date, false), QStringLiteral("05/03/2024"));
        QCOMPARE(tools.customDateFormater(date, true), QStringLiteral("05/03/2024 09:07"));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Only the first two words count; Gamma adds nothing.
        QTest::newRow("three words") << "Alpha Beta Gamma" << "AB";
        // Splitting on single spaces would give empty pieces here, and these must not be taken for
        // words.
        QTest::newRow("spaces around and between") << "  Alpha    Beta  " << "AB";
        QTest::newRow("one word keeps case") << "alpha" << "a";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("spaces only") << "   " << "";
        // Ç and Ö take two bytes each in UTF-8, so the initials have to be taken from characters,
        // not bytes.
        QTest::newRow("non-latin") << "Çağrı Öz" << "ÇÖ";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(tools.getInitials(name), initials);
    }

    void buildNumber_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<int>("expected"); // -1: none
        QTest::newRow("decimal") << "42" << 42;
        // Only decimal digits are accepted: 4a would be 74 if read as hexadecimal, but has to
        // yield no number.
        QTest::newRow("not decimal") << "4a" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("dotted") << "1.2" << -1;
    }
    void buildNumber()
    {
        QFETCH(QString, build);
        QFETCH(int, expected);
        // Must be set before the call, which reads the build text from the installed package fake.
        m_platform.package->build = build;
        const auto number = QCoro::waitFor(tools.getBuildNumber());
        // For the -1 rows this is the whole check: the optional has to be empty. The value is
        // compared only when there is one, since dereferencing an empty optional is undefined.
        QCOMPARE(number.has_value(), expected >= 0);
        if (number)
            QCOMPARE(*number, expected);
    }

    void launchInBrowserOpensTheDownloadPage()
    {
        // Not passed to tools, yet it receives what they show, so it has to exist before the call.
        RecordingPresenter presenter;
        QVERIFY(QCoro::waitFor(tools.launchInBrowser()));
        // Comparing the whole list also proves that the address was launched exactly once.
        QCOMPARE(m_platform.urls->launched, QList<QUrl>{QUrl(Tools::downloadPageUrl)});
        QVERIFY(QUrl(Tools::downloadPageUrl).path().endsWith(QLatin1String("/download")));
        QVERIFY(presenter.dialogs.empty());
    }

    // A download page the system does not open (no handler for the address,
    // or no browser started for it) is a failure the user is told about,
    // with the address to open by hand; nothing says it opened.
    void launchInBrowserThatNothingTakesSaysSoWithTheAddress_data()
    {
        QTest::addColumn<bool>("launchable");
        // How many addresses reach the launcher. Without a handler the launch is not even
        // attempted, so 0; with one it is attempted and refused, so 1.
        QTest::addColumn<int>("handedOver");
        QTest::newRow("no handler for the address") << false << 0;
        QTest::newRow("no browser started") << true << 1;
    }
    void launchInBrowserThatNothingTakesSaysSoWithTheAddress()
    {
        QFETCH(bool, launchable);
        QFETCH(int, handedOver);
        RecordingPresenter presenter;
        m_platform.urls->launchable = launchable;
        m_platform.urls->accepts = false;
        g_debug.clear();
        // Installed around this one call only.
        const auto previous = qInstallMessageHandler(capture);
        const bool opened = QCoro::waitFor(tools.launchInBrowser());
        // Restored before the first check, because a failing QVERIFY or QCOMPARE returns from the
        // function at once and would leave capture() swallowing the messages of later tests.
        qInstallMessageHandler(previous);
        QVERIFY(!opened);
        QCOMPARE(m_platform.urls->launched.size(), handedOver);
        // contains() on a string list compares whole entries, so a message with extra text around
        // these words would not match.
        QVERIFY(g_debug.contains(QStringLiteral("cant open url")));
        QVERIFY(presenter.snackbars.isEmpty());
        QCOMPARE(presenter.dialogs.size(), std::size_t(1));
        // Reached only when the size check above has passed; front() on an empty container is
        // undefined.
        const auto &dialog = *presenter.dialogs.front();
        QCOMPARE(dialog.title, allTranslations().text(QStringLiteral("browserNotOpened")));
        QCOMPARE(dialog.contentComponent, Tools::kAddressPart);
        QCOMPARE(dialog.contentProperties.value(QStringLiteral("address")).toString(), Tools::downloadPageUrl);
        // The confirm button has to close the dialog, which the presenter counts.
        dialog.pressConfirm();
        QCOMPARE(presenter.closed, 1);
    }

    void askSupportOnTheDesktopOpensAMailtoAddress()
    {
        RecordingPresenter presenter;
        QCoro::waitFor(tools.askSupport());
        QCOMPARE(m_platform.urls->launched.size(), 1);
        const QString subject = QStringLiteral("Brivane ") + allTranslations().text(QStringLiteral("support"));
        // In a mailto address a space must be written %20, since mail programs may show a plus
        // sign literally. The expectation escapes spaces only, so it holds as long as the English
        // subject has no other character that needs escaping.
        QCOMPARE(m_platform.urls->launched.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:") + Tools::supportEmailAddress + QStringLiteral("?subject=") +
                     QString(subject).replace(QLatin1Char(' '), QLatin1String("%20")));
        // The desktop takes the address route only; the mail composer is left for phones.
        QVERIFY(m_platform.mail->mails.isEmpty());
        // The presenter records a snackbar as one string, its title, text and a number joined by
        // bars.
        QCOMPARE(presenter.snackbars,
                 QStringList{allTranslations().text(QStringLiteral("supportFeedback")) + QLatin1Char('|') +
                             allTranslations().text(QStringLiteral("thanksForContactingUs")) + QStringLiteral("|3000")});
        QVERIFY(presenter.dialogs.empty());
    }

    // No mail program took the message: no thanks for a message nobody will
    // send, but the failure and the address to write to.
    void askSupportWithoutAMailProgramGivesTheAddress_data()
    {
        // The enum travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("kind");
        QTest::newRow("desktop, mailto refused") << int(PlatformKind::Linux);
        QTest::newRow("phone, composer refused") << int(PlatformKind::Android);
    }
    void askSupportWithoutAMailProgramGivesTheAddress()
    {
        QFETCH(int, kind);
        RecordingPresenter presenter;
        m_platform.device->kind = PlatformKind(kind);
        // Both routes refuse, so the same body serves both rows whichever one the platform kind
        // selects.
        m_platform.urls->accepts = false;
        m_platform.mail->accepts = false;
        QVERIFY(!QCoro::waitFor(tools.askSupport()));
        // The sum is 1 in both rows: one address launched and no mail on the desktop, the reverse
        // on the phone. It would be 2 if a refused route fell back to the other.
        QCOMPARE(m_platform.urls->launched.size() + m_platform.mail->mails.size(), 1); // it was tried
        QVERIFY(presenter.snackbars.isEmpty());
        QCOMPARE(presenter.dialogs.size(), std::size_t(1));
        const auto &dialog = *presenter.dialogs.front();
        // The title is the same as that of the thanks after a success; the message and the address
        // tell the failure apart.
        QCOMPARE(dialog.title, allTranslations().text(QStringLiteral("supportFeedback")));
        QCOMPARE(dialog.contentComponent, Tools::kAddressPart);
        QCOMPARE(dialog.contentProperties.value(QStringLiteral("message")).toString(),
                 allTranslations().text(QStringLiteral("mailNotOpened")));
        QCOMPARE(dialog.contentProperties.value(QStringLiteral("address")).toString(), Tools::supportEmailAddress);
    }

    void askSupportOnAPhoneWritesTheDeviceDetails()
    {
        RecordingPresenter presenter;
        m_platform.device->kind = PlatformKind::IOS;
        // The key contains a colon of its own, which is why the expected line below has one before
        // the arrow.
        m_platform.device->deviceDetails = QVariantMap{{QStringLiteral("utsname.sysname:"), QStringLiteral("Darwin")}};
        QCoro::waitFor(tools.askSupport());
        QVERIFY(m_platform.urls->launched.isEmpty());
        QCOMPARE(m_platform.mail->mails.size(), 1);
        const QStringList mail = m_platform.mail->mails.first();
        // In the recorded mail, entry 1 is the recipient and entry 2 the body.
        QCOMPARE(mail.at(1), Tools::supportEmailAddress);
        QVERIFY(mail.at(2).startsWith(allTranslations().text(QStringLiteral("supportContent"))));
        // A detail line is the key in upper case, an arrow, the value, then a space and a newline.
        QVERIFY(mail.at(2).contains(QStringLiteral("UTSNAME.SYSNAME: => Darwin \n")));
        // NAME is not in the map above, yet its line is written: the empty value leaves two spaces
        // after the arrow.
        QVERIFY(mail.at(2).contains(QStringLiteral("NAME =>  \n")));
        QVERIFY(mail.at(2).endsWith(QStringLiteral("\n\n\n\n\n-------------------------------------")));
        QCOMPARE(presenter.snackbars.size(), 1);
    }

    void downloadOnTheDesktopGoesThroughTheBrowser()
    {
        const QString address = QStringLiteral("https://example.org/api/exports/abc.zip");
        // No platform kind is set, as the fresh fake counts as a desktop. Nothing is stored
        // locally there, so the outcome's place is the address itself.
        DownloadOutcome outcome = QCoro::waitFor(tools.downloadFileToDesiredLocation({}, QStringLiteral("abc.zip"), address));
        QCOMPARE(outcome.kind, DownloadOutcome::Kind::InBrowser);
        QCOMPARE(outcome.place, address);
        QCOMPARE(m_platform.urls->launched, QList<QUrl>{QUrl(address)});

        // Handed over, and nothing took it: nobody downloads the file.
        m_platform.urls->accepts = false;
        outcome = QCoro::waitFor(tools.downloadFileToDesiredLocation({}, QStringLiteral("abc.zip"), address));
        QCOMPARE(outcome.kind, DownloadOutcome::Kind::NoBrowser);
        QCOMPARE(outcome.place, address);
        // A refused launch is recorded as well, so the count rises to 2.
        QCOMPARE(m_platform.urls->launched.size(), 2);

        // The launcher still refuses here, so Failed instead of NoBrowser shows that the address
        // is checked before the browser is tried; the count staying at 2 confirms it.
        outcome = QCoro::waitFor(tools.downloadFileToDesiredLocation({}, QStringLiteral("x"), QStringLiteral("::not a url")));
        QCOMPARE(outcome.kind, DownloadOutcome::Kind::Failed);
        QCOMPARE(outcome.reason, QStringLiteral("Can not fetch url"));
        QCOMPARE(m_platform.urls->launched.size(), 2);
    }

    // What the user is told about a download: the browser's, the file's
    // place, the address nothing took, or why it failed; never a success
    // for a failure.
    void downloadOutcomeIsToldAsItIs_data()
    {
        QTest::addColumn<int>("kind");
        // Also decides which kind of message is expected: a row has either a snackbar text or a
        // dialog, not both.
        QTest::addColumn<QString>("snackbar"); // "" when none
        QTest::addColumn<QString>("dialogPart");
        QTest::addColumn<QString>("dialogText"); // message or address
        const QString address = QStringLiteral("https://example.org/exports/a.zip");
        const auto t = [](const char *key) { return allTranslations().text(QLatin1String(key)); };
        // The browser text comes from the caller's own pattern, "from %1", while the saved text
        // below comes from the translations.
        QTest::newRow("browser downloads") << int(DownloadOutcome::Kind::InBrowser)
                                           << QStringLiteral("from %1").arg(address) << QString() << QString();
        QTest::newRow("saved") << int(DownloadOutcome::Kind::Saved) << t("fileSavedAt").arg(address) << QString()
                               << QString();
        QTest::newRow("no browser") << int(DownloadOutcome::Kind::NoBrowser) << QString() << Tools::kAddressPart
                                    << address;
        // An empty dialogPart means a plain text dialog instead of one with an address component.
        QTest::newRow("failed") << int(DownloadOutcome::Kind::Failed) << QString() << QString()
                                << t("downloadFailed").arg(QStringLiteral("Error code: 404"));
    }
    void downloadOutcomeIsToldAsItIs()
    {
        QFETCH(int, kind);
        QFETCH(QString, snackbar);
        QFETCH(QString, dialogPart);
        QFETCH(QString, dialogText);
        RecordingPresenter presenter;
        const QString address = QStringLiteral("https://example.org/exports/a.zip");
        // Place and reason are both filled in for every row, so a message built from the wrong one
        // would not match.
        const DownloadOutcome outcome{DownloadOutcome::Kind(kind), address, QStringLiteral("Error code: 404")};
        Tools::showDownloadOutcome(outcome, QStringLiteral("Title"), QStringLiteral("from %1"));
        QCOMPARE(presenter.snackbars, snackbar.isEmpty() ? QStringList() : QStringList{"Title|" + snackbar + "|6000"});
        QCOMPARE(presenter.dialogs.size(), std::size_t(snackbar.isEmpty() ? 1 : 0));
        // Success rows end here: they have no dialog, and front() below needs one.
        if (!snackbar.isEmpty())
            return;
        const auto &dialog = *presenter.dialogs.front();
        QCOMPARE(dialog.contentComponent, dialogPart);
        // A plain dialog keeps its text in contentText; the address component gets it as a
        // property.
        QCOMPARE(dialogPart.isEmpty() ? dialog.contentText
                                      : dialog.contentProperties.value(QStringLiteral("address")).toString(),
                 dialogText);
    }

    // Fetched through the program's one HTTPS transport: certificate checked,
    // nothing but HTTPS.
    void downloadOnAPhoneFetchesAndShares()
    {
        m_platform.device->kind = PlatformKind::Android;
        // Needed before the first request: the peer's certificate is issued by a test authority,
        // and the handshake would fail without it. The transport is shared, so the addition
        // outlasts this test.
        HttpsTransport::shared()->addTrustedCaCertificates(TestHttpsPeer::caCertificatePath());
        TestHttpsPeer peer;
        const QString base = peer.baseUrl().toString();
        const QByteArray body = "a,b\n1,2\n";
        // The answer has to be registered before the download asks for it.
        peer.expect("GET", "/exports/logs.csv").respond(200, body, "text/csv");
        const DownloadOutcome saved = QCoro::waitFor(
            tools.downloadFileToDesiredLocation({}, QStringLiteral("logs.csv"), base + QStringLiteral("/exports/logs.csv")));
        QCOMPARE(saved.kind, DownloadOutcome::Kind::Saved);
        const QString result = saved.place;
        // The file gets the name passed in, inside the temporary directory that init() gave to the
        // fake.
        QCOMPARE(result, m_temp.path() + QStringLiteral("/logs.csv"));
        QFile file(result);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
        // The saved file is then handed to the share sheet by its path.
        QCOMPARE(m_platform.share->shared, QStringList{result});
        QCOMPARE(m_platform.share->subjects, QStringList{allTranslations().text(QStringLiteral("exportedData"))});

        // A name from the address never escapes the temporary directory.
        peer.expect("GET", "/x").respond(200, body, "text/csv");
        // Of ../../evil.csv only the last part, evil.csv, is kept. The request path is /x, so the
        // name comes from the argument, not from the address.
        const DownloadOutcome escaped = QCoro::waitFor(
            tools.downloadFileToDesiredLocation({}, QStringLiteral("../../evil.csv"), base + QStringLiteral("/x")));
        QCOMPARE(escaped.place, m_temp.path() + QStringLiteral("/evil.csv"));

        // A status of 404 becomes a failure whose reason carries the number.
        peer.expect("GET", "/a").respond(404, "");
        const DownloadOutcome missing =
            QCoro::waitFor(tools.downloadFileToDesiredLocation({}, QStringLiteral("a"), base + QStringLiteral("/a")));
        QCOMPARE(missing.kind, DownloadOutcome::Kind::Failed);
        QCOMPARE(missing.reason, QStringLiteral("Error code: 404"));

        // Plain HTTP is refused before anything is sent.
        const qsizetype sent = peer.requests().size();
        QCOMPARE(QCoro::waitFor(tools.downloadFileToDesiredLocation(
                                    {}, QStringLiteral("a"), QStringLiteral("http://localhost:%1/api/a").arg(peer.port())))
                     .reason,
                 QStringLiteral("Can not fetch url"));
        QCOMPARE(peer.requests().size(), sent);
    }
};

// Runs without a GUI, so no display is needed, but still creates the core application whose event
// loop waitFor() turns.
QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"
