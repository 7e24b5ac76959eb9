// One Brivane per user: a later start reaches the running one and ends, also
// while that one is still opening its window and does not listen yet; a
// socket left by a program that crashed does not keep the next one out.
#include "platform/single_instance.h"
#include "test_paths.h"

#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <future>
#include <memory>

#include <unistd.h>

using namespace brivane;

class TestSingleInstance : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    [[nodiscard]] QString socketName(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

private Q_SLOTS:
    void aLaterStartReachesTheRunningOne()
    {
        SingleInstance first(socketName(QStringLiteral("a")));
        QVERIFY(first.claim());
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        SingleInstance second(socketName(QStringLiteral("a")));
        QVERIFY(!second.claim());
        QVERIFY(activations.wait());
        QCOMPARE(activations.size(), 1);
        // And again: each later start asks once.
        SingleInstance third(socketName(QStringLiteral("a")));
        QVERIFY(!third.claim());
        QTRY_COMPARE(activations.size(), 2);
    }

    // The running one has only reserved its place (its window opens before
    // it listens): a later start waits for it. It ends there once the first
    // one listens, and runs itself when the first one ended before that.
    void aLaterStartWaitsForOneThatHasNotListenedYet_data()
    {
        QTest::addColumn<bool>("firstListens");
        QTest::addColumn<bool>("laterRuns");
        QTest::newRow("the first one listens") << true << false;
        QTest::newRow("the first one ends first") << false << true;
    }

    void aLaterStartWaitsForOneThatHasNotListenedYet()
    {
        QFETCH(bool, firstListens);
        QFETCH(bool, laterRuns);
        const QString name = socketName(QStringLiteral("c"));
        auto first = std::make_unique<SingleInstance>(name);
        QVERIFY(first->reserve());
        QVERIFY(!first->isListening());
        QSignalSpy activations(first.get(), &SingleInstance::activationRequested);

        std::atomic<bool> asking{false};
        auto later = std::async(std::launch::async, [name, &asking] {
            SingleInstance instance(name);
            asking = true;
            return instance.reserve();
        });
        QTRY_VERIFY(asking.load());
        if (firstListens) {
            first->listen();
            QVERIFY(activations.wait());
        } else {
            first.reset();
        }
        QCOMPARE(later.get(), laterRuns);
    }

    void aCrashedOnesSocketIsTakenOver()
    {
        const QString name = socketName(QStringLiteral("b"));
        {
            // A listener that goes away without removing its socket file.
            QLocalServer crashed;
            crashed.setSocketOptions(QLocalServer::UserAccessOption);
            QVERIFY(crashed.listen(name));
            crashed.close();
            QFile stale(name);
            if (!stale.exists()) {
                QVERIFY(stale.open(QIODevice::WriteOnly));
                stale.close();
            }
        }
        SingleInstance next(name);
        QVERIFY(next.claim());
        SingleInstance later(name);
        QVERIFY(!later.claim());
    }

    void namesDifferPerUser()
    {
        const QString name = SingleInstance::defaultName();
        QVERIFY(!name.isEmpty());
        // The user's runtime folder (Qt makes one under /tmp when the session
        // gives none), which only that user can enter.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty() && QDir(runtime).exists())
            QVERIFY(name.startsWith(runtime));
        else
            QVERIFY(name.contains(QString::number(::getuid())));
    }

#ifdef BRIVANE_HAVE_PROGRAM
    // The program itself: a second start ends by itself and the first one
    // goes on.
    void theProgramRunsOnce()
    {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QString::fromUtf8(testpaths::program()), {});
        QVERIFY(first.waitForStarted());
        const QString socket = home.path() + QStringLiteral("/run/brivane.instance");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 30000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QString::fromUtf8(testpaths::program()), {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        if (!first.waitForFinished(10000)) {
            first.kill();
            first.waitForFinished();
        }
    }
#endif
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
