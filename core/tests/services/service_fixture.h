#pragma once

#include "fake_platform.h"
#include "helpers/preference_store.h"
#include "helpers/shared_preference.h"
#include "recording_presenter.h"
#include "services/api.h"
#include "test_https_peer.h"

#include <QCoroTask>

#include <memory>

namespace brivane::testing {

template <typename T>
T await(QCoro::Task<T> &&task)
{
    return QCoro::waitFor(std::move(task));
}

inline void await(QCoro::Task<void> &&task)
{
    QCoro::waitFor(std::move(task));
}

// A fresh machine and a fresh service for every test: fake platform stores,
// a dialog recorder, and the process-wide Api pointed at a scripted HTTPS
// peer whose test CA it trusts (certificate checks stay on).
struct ServiceFixture {
    FakePlatform platform;
    std::unique_ptr<RecordingPresenter> presenter;
    std::unique_ptr<TestHttpsPeer> peer;
    Api *api = nullptr;
    SharedPreference prefs;

    void setUp()
    {
        platform = FakePlatform{};
        platform.install();
        PreferenceStore::instance().resetForTests();
        presenter.reset(); // its destructor unregisters; do that before the new one registers
        presenter = std::make_unique<RecordingPresenter>();
        peer = std::make_unique<TestHttpsPeer>();
        auto client = std::make_unique<Api>(peer->baseUrl());
        client->addTrustedCaCertificates(TestHttpsPeer::caCertificatePath());
        api = client.get();
        Api::setInstance(std::move(client));
    }

    void tearDown()
    {
        Api::setInstance(nullptr);
        api = nullptr;
        peer.reset();
        presenter.reset();
    }

    void signIn(const QString &token = QStringLiteral("Bearer t0k3n"))
    {
        await(prefs.setToken(token));
        await(prefs.setLoggedIn(true));
        await(prefs.setUserId(QStringLiteral("7")));
    }

    [[nodiscard]] QStringList dialogTexts() const
    {
        QStringList texts;
        for (const auto &dialog : presenter->dialogs)
            texts.append(dialog->contentText);
        return texts;
    }
};

} // namespace brivane::testing
