#pragma once

#include "app_export.h"
#include "local_store/local_store.h"
#include "state/binding.h"
#include "state/controller.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brivane {

class AccountRecords;
class CoreAuthController;
class SyncStatus;

// "/pending-changes": the changes the service did not take, each with what
// the user typed, the service's version where it still holds the record,
// and why it was set aside. The user applies their version again (a
// conflict) or lets the change go, after being told what is lost.
class BRIVANE_APP_EXPORT PendingChangesPageController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered by PendingChangesPageBinding")
    // One map per change, oldest first (see pendingChangeEntry).
    Q_PROPERTY(QVariantList changes READ changes NOTIFY changesChanged)
    Q_PROPERTY(int count READ count NOTIFY changesChanged)
    // Why the list could not be read (empty when it was).
    Q_PROPERTY(QString readError READ readError NOTIFY changesChanged)

public:
    PendingChangesPageController();

    void onInit() override;

    [[nodiscard]] QVariantList changes() const { return m_changes; }
    [[nodiscard]] int count() const { return int(m_changes.size()); }
    [[nodiscard]] QString readError() const { return m_readError; }

    // Reads the set-aside changes from the account's store again.
    Q_INVOKABLE void reload();
    // Puts the user's values back in the queue for the service and sends
    // them; what went wrong, or nothing.
    StoreResult<Done> reapplyChange(qint64 order);
    Q_INVOKABLE void reapply(qint64 order);
    // Asks, naming what is lost, before the change goes.
    Q_INVOKABLE void askDismiss(qint64 order);
    StoreResult<Done> dismissChange(qint64 order);
    Q_INVOKABLE void back();

Q_SIGNALS:
    void changesChanged();

private:
    [[nodiscard]] AccountRecords *records() const;
    void follow();
    void tellFailure(const char *key, const QString &why);
    [[nodiscard]] QVariantMap entryOf(qint64 order) const;

    QPointer<CoreAuthController> m_session;
    QPointer<SyncStatus> m_status;
    QVariantList m_changes;
    QString m_readError;
};

class BRIVANE_APP_EXPORT PendingChangesPageBinding final : public Binding
{
public:
    void dependencies() override;
};

} // namespace brivane
