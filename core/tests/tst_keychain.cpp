// Runs inside with-secret-service.sh: a private D-Bus session whose Secret
// Service is gnome-keyring-daemon with an unlocked throw-away keyring.
#include <QObject>

#include "helpers/preference_store.h"
#include "helpers/shared_preference.h"
#include "platform/desktop_platform.h"
#include "platform/platform_services.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace brivane;

// Runs the credential store against a real Secret Service, first directly and then through the
// token wrapper. Tests share the service name "BrivaneTest", so each removes what it wrote.
class TestKeychain : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;

    static void newProcess()
    {
        // A fresh store instance and a fresh wrapper, as after a restart.
        auto &p = PlatformServices::instance();
        // The old stores are dropped first; the new ones use the same names, so only what was
        // really persisted can be found again.
        p.clear();
        p.setCredentialStore(std::make_shared<KeychainCredentialStore>(QStringLiteral("BrivaneTest")));
        p.setKeyValueStore(std::make_shared<SettingsKeyValueStore>(QStringLiteral("BrivaneTest"), QStringLiteral("Brivane")));
        PreferenceStore::instance().resetForTests();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here stops the remaining tests, so none runs against a missing bus.
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run through with-secret-service.sh");
        // Set before any test creates a store, so settings looked up through this variable land in
        // the temporary directory.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    void storeRoundTrip()
    {
        KeychainCredentialStore store(QStringLiteral("BrivaneTest"));
        // A missing key has to be reported as NotFound, distinct from a failed read.
        auto missing = QCoro::waitFor(store.read(QStringLiteral("absent")));
        QCOMPARE(int(missing.status), int(CredentialStatus::NotFound));
        QCOMPARE(int(QCoro::waitFor(store.write(QStringLiteral("k"), QStringLiteral("v"))).status), int(CredentialStatus::Ok));
        // A second store object shows that the value does not live in the first one.
        KeychainCredentialStore other(QStringLiteral("BrivaneTest"));
        const auto read = QCoro::waitFor(other.read(QStringLiteral("k")));
        QCOMPARE(int(read.status), int(CredentialStatus::Ok));
        QCOMPARE(read.value, QStringLiteral("v"));
        QCOMPARE(int(QCoro::waitFor(other.remove(QStringLiteral("k"))).status), int(CredentialStatus::Ok));
        QCOMPARE(int(QCoro::waitFor(store.read(QStringLiteral("k"))).status), int(CredentialStatus::NotFound));
    }

    void tokenSurvivesARestart()
    {
        newProcess();
        QVERIFY(QCoro::waitFor(SharedPreference().setToken(QStringLiteral("Bearer 0123456789abcdef"))));
        QVERIFY(PreferenceStore::instance().isSecureStorageAvailable());

        // Without this the next read could be answered from memory.
        newProcess();
        QCOMPARE(QCoro::waitFor(SharedPreference().getToken()), std::optional<QString>(QStringLiteral("Bearer 0123456789abcdef")));
        QVERIFY(PreferenceStore::instance().isSecureStorageAvailable());

        QVERIFY(QCoro::waitFor(SharedPreference().deleteToken()));
        // The restart proves the deletion reached the store too.
        newProcess();
        QCOMPARE(QCoro::waitFor(SharedPreference().getToken()), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
