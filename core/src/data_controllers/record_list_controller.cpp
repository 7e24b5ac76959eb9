#include "data_controllers/record_list_controller.h"

#include "data_controllers/core_auth_controller.h"
#include "state/controller_registry.h"

namespace brivane {

DataListController::DataListController(SessionRules rules, QObject *parent)
    : Controller(parent)
    , m_rules(rules)
    , m_auth(Get::find<CoreAuthController>())
{
}

void DataListController::onInit()
{
    Controller::onInit();
    if (!m_auth)
        return;
    connect(m_auth, &CoreAuthController::exampleModeChanged, this,
            [this](bool flag) { _handleExampleModeChanges(flag); });
    connect(m_auth, &CoreAuthController::userChanged, this,
            [this](const std::shared_ptr<UserObject> &user) { _handleAuthChanges(user); });
    connect(m_auth->accountRecords(), &AccountRecords::changesArrived, this,
            [this](const ChangesFeed::Outcome &outcome) { takeChanges(outcome); });
    connect(m_auth->accountRecords(), &AccountRecords::feedUnavailable, this, [this] {
        if (!exampleMode())
            detach(loadInFull(), "reading a list in full");
    });
    // Started in example mode: the samples at once. Signed in already: the
    // account's records, for the kinds that load at start; the others load
    // at the next change of the session.
    const SessionOwner owner = m_auth->owner();
    if (owner.kind == SessionOwner::Kind::samples || (owner.isAccount() && m_rules.loadAtStart))
        followOwner(false);
}

bool DataListController::exampleMode() const
{
    return m_auth && m_auth->getExampleMode();
}

bool DataListController::signedIn() const
{
    return m_auth && m_auth->getUser();
}

AccountRecords *DataListController::accountRecords() const
{
    return m_auth && !m_auth->getExampleMode() ? m_auth->accountRecords() : nullptr;
}

std::shared_ptr<LocalStore> DataListController::openStore() const
{
    AccountRecords *records = accountRecords();
    return records && signedIn() ? records->store() : nullptr;
}

quint64 DataListController::generation() const
{
    return m_auth ? m_auth->sessionGeneration() : 0;
}

void DataListController::_handleAuthChanges(const std::shared_ptr<UserObject> &user)
{
    Q_UNUSED(user);
    followOwner(true);
}

void DataListController::_handleExampleModeChanges(bool flag)
{
    Q_UNUSED(flag);
    followOwner(false);
}

void DataListController::followOwner(bool userSignal)
{
    const SessionOwner owner = m_auth->owner();
    if (owner == m_listOwner) {
        if (userSignal && owner.isAccount() && m_rules.reloadForSameAccount)
            detach(loadList(), "loading a list for the signed-in user");
        return;
    }
    m_listOwner = owner;
    // Emptied before anything else: what the previous owner's records were
    // must not be shown for a moment under the next one, nor wait there for
    // a load that may fail.
    emptyList();
    switch (owner.kind) {
    case SessionOwner::Kind::samples:
        showSamples();
        return;
    case SessionOwner::Kind::account:
        detach(loadList(), "loading a list for the signed-in user");
        return;
    case SessionOwner::Kind::nobody:
        return;
    }
}

} // namespace brivane
