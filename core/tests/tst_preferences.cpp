#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "helpers/shared_preference.h"
#include "platform/desktop_platform.h"
#include "recording_presenter.h"
#include "translations.h"

#include <QCoroTask>
#include <QTest>

using namespace brivane;
using namespace brivane::testing;

namespace {
template <typename T>
T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

QStringList g_messages;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}
} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT
    FakePlatform m_platform;

    // A new process, as far as the store can tell: the platform's data stays.
    void restart() { PreferenceStore::instance().resetForTests(); }

private Q_SLOTS:
    void init()
    {
        m_platform = FakePlatform{};
        m_platform.install();
        restart();
    }

    void freshInstallationDefaults()
    {
        SharedPreference prefs;
        QCOMPARE(await(prefs.getToken()), std::optional<QString>());
        QCOMPARE(await(prefs.getUserId()), QString(QLatin1String("")));
        QCOMPARE(await(prefs.getLogedIn()), false);
        QCOMPARE(await(prefs.getSeen()), true);
        QCOMPARE(await(prefs.getString(QStringLiteral("MyApplication_language"))), QString(QLatin1String("")));
    }

    void valuesSurviveARestart()
    {
        SharedPreference prefs;
        QVERIFY(await(prefs.setToken(QStringLiteral("Bearer abc"))));
        QVERIFY(await(prefs.setUserId(QStringLiteral("17"))));
        QVERIFY(await(prefs.setLoggedIn(true)));
        QVERIFY(await(prefs.setSeen()));
        restart();
        QCOMPARE(await(prefs.getToken()), std::optional<QString>(QStringLiteral("Bearer abc")));
        QCOMPARE(await(prefs.getUserId()), QStringLiteral("17"));
        QCOMPARE(await(prefs.getLogedIn()), true);
        QCOMPARE(await(prefs.getSeen()), false);
        // The token went to the credential store, never to the preferences.
        QCOMPARE(m_platform.credentials->secrets.value(QStringLiteral("token")), QStringLiteral("Bearer abc"));
        QVERIFY(!m_platform.preferences->map.contains(QStringLiteral("token")));
    }

    // A value the store already holds is not written again (every start
    // writes "seen"); the settings file reads flags back as text.
    void unchangedValueIsNotWrittenAgain_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("expectWrite");
        QTest::newRow("never stored") << QVariant() << false << true;
        QTest::newRow("same flag") << QVariant(false) << false << false;
        QTest::newRow("same flag read back as text") << QVariant(QStringLiteral("false")) << false << false;
        QTest::newRow("other flag") << QVariant(true) << false << true;
        QTest::newRow("other flag as text") << QVariant(QStringLiteral("true")) << false << true;
    }
    void unchangedValueIsNotWrittenAgain()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, written);
        QFETCH(bool, expectWrite);
        if (stored.isValid())
            m_platform.preferences->map.insert(QStringLiteral("logged_in"), stored);
        restart();
        SharedPreference prefs;
        QVERIFY(await(prefs.setLoggedIn(written)));
        QCOMPARE(m_platform.preferences->log.contains(QStringLiteral("set logged_in")), expectWrite);
        restart();
        QCOMPARE(await(prefs.getLogedIn()), written);
    }

    void nullTokenRemovesIt()
    {
        SharedPreference prefs;
        QVERIFY(await(prefs.setToken(QStringLiteral("Bearer abc"))));
        QVERIFY(await(prefs.setToken(std::nullopt)));
        QCOMPARE(await(prefs.getToken()), std::optional<QString>());
        QVERIFY(m_platform.credentials->secrets.isEmpty());
        // Removing again is still a success: there is no token afterwards.
        QVERIFY(await(prefs.deleteToken()));
    }

    void signOutClearsTheSession()
    {
        SharedPreference prefs;
        await(prefs.setToken(QStringLiteral("Bearer abc")));
        await(prefs.setUserId(QStringLiteral("9")));
        await(prefs.setLoggedIn(true));
        // Sign-out issues the three without waiting for each.
        prefs.setLoggedIn(false);
        prefs.deleteToken();
        prefs.deleteUserId();
        restart();
        QCOMPARE(await(prefs.getToken()), std::optional<QString>());
        QCOMPARE(await(prefs.getUserId()), QString(QLatin1String("")));
        QCOMPARE(await(prefs.getLogedIn()), false);
    }

    void unawaitedOperationsTakeEffectInIssueOrder()
    {
        // A slow credential store: each operation takes 30 ms.
        m_platform.credentials->delayMs = 30;
        SharedPreference prefs;
        prefs.setToken(QStringLiteral("Bearer one"));
        prefs.setLoggedIn(true);
        prefs.setToken(QStringLiteral("Bearer two"));
        prefs.deleteToken();
        prefs.setToken(QStringLiteral("Bearer three"));
        // The read issued right after the unawaited writes sees the last one.
        QCOMPARE(await(prefs.getToken()), std::optional<QString>(QStringLiteral("Bearer three")));
        QCOMPARE(m_platform.credentials->log,
                 (QStringList{QStringLiteral("write token"), QStringLiteral("write token"),
                              QStringLiteral("remove token"), QStringLiteral("write token")}));
        QCOMPARE(m_platform.credentials->secrets.value(QStringLiteral("token")), QStringLiteral("Bearer three"));
    }

    void withoutSecretServiceTheTokenStaysInMemoryOnly()
    {
        m_platform.credentials->available = false;
        g_messages.clear();
        const auto previous = qInstallMessageHandler(captureMessages);
        SharedPreference prefs;
        QVERIFY(await(prefs.setToken(QStringLiteral("Bearer secret-token"))));
        QCOMPARE(await(prefs.getToken()), std::optional<QString>(QStringLiteral("Bearer secret-token")));
        QVERIFY(await(prefs.setToken(QStringLiteral("Bearer secret-token-2"))));
        qInstallMessageHandler(previous);

        QCOMPARE(g_messages.filter(QStringLiteral("will not survive a restart")).size(), 1);
        for (const auto &message : std::as_const(g_messages))
            QVERIFY2(!message.contains(QStringLiteral("secret-token")), qPrintable(message));
        // Nothing was written anywhere: not the preferences, not the store.
        QVERIFY(m_platform.credentials->secrets.isEmpty());
        for (const auto &value : std::as_const(m_platform.preferences->map))
            QVERIFY(!value.toString().contains(QStringLiteral("secret-token")));
        restart();
        QCOMPARE(await(prefs.getToken()), std::optional<QString>());
    }

    // The first write to a new keyring waits for its "choose a password"
    // prompt; the user answers after 12 s (here: when the test says so).
    // Nothing gives up meanwhile: the token lands in the store, reads wait
    // for it, nobody is told the session cannot be kept, and the sign-out
    // that follows removes it.
    void keyringThatPromptsItsUserIsWaitedFor()
    {
        RecordingPresenter presenter;
        SharedPreference prefs;
        QCOMPARE(await(prefs.getToken()), std::optional<QString>()); // loaded before the prompt
        m_platform.credentials->held = true;
        bool stored = false;
        auto write = [](SharedPreference p, bool &done) -> QCoro::Task<void> {
            done = co_await p.setToken(QStringLiteral("Bearer prompt"));
        };
        auto pending = write(prefs, stored);
        QTRY_COMPARE(m_platform.credentials->waiting, 1);
        auto read = prefs.getToken(); // issued after the write: served after it
        QVERIFY(!stored);
        m_platform.credentials->answer();
        QCOMPARE(await(std::move(read)), std::optional<QString>(QStringLiteral("Bearer prompt")));
        QCoro::waitFor(std::move(pending));
        QVERIFY(stored);
        QVERIFY(PreferenceStore::instance().isSecureStorageAvailable());
        QCOMPARE(m_platform.credentials->secrets.value(QStringLiteral("token")), QStringLiteral("Bearer prompt"));
        QVERIFY(presenter.dialogs.empty());

        QVERIFY(await(prefs.deleteToken()));
        QVERIFY(!m_platform.credentials->secrets.contains(QStringLiteral("token")));
        restart();
        QCOMPARE(await(prefs.getToken()), std::optional<QString>());
    }

    // Only a credential service that is not there at all is given up on,
    // and that is known at once, without starting a job that would wait.
    void missingSecretServiceIsUnavailableAtOnce()
    {
        int asked = 0;
        KeychainCredentialStore store(QStringLiteral("brivane-test"), [&asked] {
            ++asked;
            return false;
        });
        QCOMPARE(await(store.write(QStringLiteral("token"), QStringLiteral("x"))).status, CredentialStatus::Unavailable);
        QCOMPARE(await(store.read(QStringLiteral("token"))).status, CredentialStatus::Unavailable);
        QCOMPARE(await(store.remove(QStringLiteral("token"))).status, CredentialStatus::Unavailable);
        QCOMPARE(asked, 3); // asked every time: a service that starts later is used
    }

    // A store that once said it was not there is still asked afterwards: a
    // sign-out removes what a write may have left in it, and the user is
    // told once, in the window, that the session will not be kept.
    void unavailableStoreIsNeverSkippedLater()
    {
        RecordingPresenter presenter;
        SharedPreference prefs;
        m_platform.credentials->available = false;
        QVERIFY(await(prefs.setToken(QStringLiteral("Bearer one"))));
        QVERIFY(await(prefs.setToken(QStringLiteral("Bearer two"))));
        QCOMPARE(presenter.dialogs.size(), std::size_t(1));
        QCOMPARE(presenter.dialogs.front()->contentText, allTranslations().text(QStringLiteral("sessionNotKept")));
        QCOMPARE(presenter.dialogs.front()->title, allTranslations().text(QStringLiteral("error")));

        // The store comes back (the keyring was unlocked meanwhile) holding a
        // token from before: the sign-out removes it.
        m_platform.credentials->available = true;
        m_platform.credentials->secrets.insert(QStringLiteral("token"), QStringLiteral("Bearer one"));
        QVERIFY(await(prefs.deleteToken()));
        QVERIFY(!m_platform.credentials->secrets.contains(QStringLiteral("token")));
        QCOMPARE(m_platform.credentials->log, QStringList{QStringLiteral("remove token")});
        restart();
        QCOMPARE(await(prefs.getToken()), std::optional<QString>());
        QCOMPARE(presenter.dialogs.size(), std::size_t(1));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
