#pragma once

#include "app_export.h"
#include "services/api_result.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brivane {

// The user's "ask the service again" for the lists a screen shows (F5 and
// Ctrl+R on the screen): records added or changed elsewhere (another
// computer, the service's own tools) appear without a restart. A list whose
// request fails keeps what it held.
class BRIVANE_APP_EXPORT ListReload : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit ListReload(QObject *parent = nullptr);

    // Asks again for every named list ("clients", "projects",
    // "transactions", "logs"), one after the other. The outcome is done, or
    // the first failure; the lists read before it are replaced, the one that
    // failed and those after it keep what they held. An unknown name is a
    // caller's mistake: Malformed, and nothing is asked.
    [[nodiscard]] static QCoro::Task<ApiResult<Done>> reloadLists(QStringList kinds);

    // From the keys: one reload at a time. A press while one is under way
    // asks once more when it ends (a key held down asks twice, not fifty
    // times), so what the user asked for after the first request started is
    // read too. When a reload fails for a reason nobody was told of yet, a
    // notice says the lists were not refreshed.
    Q_INVOKABLE void reload(const QStringList &kinds);
    [[nodiscard]] bool busy() const { return m_busy; }

Q_SIGNALS:
    void busyChanged();

private:
    QCoro::Task<void> run(QStringList kinds);
    void setBusy(bool busy);

    bool m_busy = false;
    QStringList m_again;
};

} // namespace brivane
