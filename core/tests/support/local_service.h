#pragma once

// A real brivane-server for journey and end-to-end tests: its own temporary data directory
// (a SQLite file and a TLS certificate made by its own CA), listening on a
// free loopback port, with cheap password hashing so sign-ups do not
// dominate the run. The REST client is pointed at it and trusts its CA.

#include "services/api.h"
#include "test_paths.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace brivane::testing {

struct LocalService {
    QTemporaryDir dataDir;
    QProcess process;
    QUrl base;

    // Starts the server and waits for its "listening on" line; empty when it
    // did not come up (the reason is in `error`).
    // `port` 0 picks a free one; another keeps an address a client knows.
    // `extra` adds settings of the test's own (a higher sign-in limit, say).
    bool start(QString *error, quint16 port = 0, const QStringList &extra = {})
    {
        process.setProgram(QString::fromUtf8(testpaths::serverBinary()));
        process.setArguments(QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port),
                                         QStringLiteral("--data-dir"), dataDir.path(), QStringLiteral("--argon2-memory"),
                                         QStringLiteral("19"), QStringLiteral("--argon2-iterations"), QStringLiteral("2")}
                             + extra);
        process.start();
        if (!process.waitForStarted(10000)) {
            *error = process.errorString();
            return false;
        }
        if (!QTest::qWaitFor([this] { return process.canReadLine(); }, 60000)) {
            *error = QStringLiteral("no listening line");
            return false;
        }
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        static const QRegularExpression listening(QStringLiteral("^brivane-server listening on (https://\\S+/api)$"));
        const auto match = listening.match(line);
        if (!match.hasMatch()) {
            *error = line;
            return false;
        }
        base = QUrl(match.captured(1));
        return true;
    }

    // A fresh REST client for this server, as a restarted program makes.
    bool pointApiHere()
    {
        auto api = std::make_unique<Api>(base);
        if (!api->addTrustedCaCertificates(dataDir.filePath(QStringLiteral("tls/ca.pem"))))
            return false;
        Api::setInstance(std::move(api));
        return true;
    }

    // The certificate authority its TLS certificate comes from, as the
    // service's operator finds it in the data directory.
    [[nodiscard]] QSslCertificate authority() const
    {
        QFile file(dataDir.filePath(QStringLiteral("tls/ca.pem")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QSslCertificate::fromData(file.readAll(), QSsl::Pem).value(0);
    }

    bool stop()
    {
        process.terminate();
        return process.waitForFinished(20000);
    }
};

} // namespace brivane::testing
